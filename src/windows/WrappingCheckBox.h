#pragma once
#include <QCheckBox>

// A check box whose caption wraps onto a second line inside its (narrow) box, as the column of
// controls beside the main window's rows needs. A click anywhere on the box toggles it.
class WrappingCheckBox : public QCheckBox {
  public:
    using QCheckBox::QCheckBox;

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
};
