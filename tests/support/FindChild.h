#pragma once
// Finding a window's controls by the names the code gives them, as a test that clicks, types and
// reads them needs them.
#include <QObject>
#include <QString>
#include <stdexcept>
#include <string>

#include "platform/ControlNames.h"

// The descendant of `parent` of type T named `name`. A missing one fails the running test with
// its name and type: the exception ends the test before anything uses a null pointer.
template <typename T>
T* child(const QObject& parent, const QString& name) {
    if (T* found = parent.findChild<T*>(name)) return found;
    throw std::logic_error("no " + std::string(T::staticMetaObject.className()) + " named \"" +
                           name.toStdString() + "\" in a " + parent.metaObject()->className());
}

// Element `index` of the control array `array`.
template <typename T>
T* child(const QObject& parent, const char* array, int index) {
    return child<T>(parent, controlName(array, index));
}
