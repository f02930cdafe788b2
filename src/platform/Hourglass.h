#pragma once
#include <QGuiApplication>

// Shows the hourglass for the life of the object and puts back the pointer that was set before,
// on every way out of the scope, failures included.
class Hourglass {
  public:
    Hourglass() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { QGuiApplication::restoreOverrideCursor(); }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
};
