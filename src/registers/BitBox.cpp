/*
 * A check box that fills its whole rectangle with its own colour before the style draws the mark
 * and caption over it, and that takes a click anywhere in that rectangle.
 */
#include "registers/BitBox.h"

#include <QPainter>

#include "registers/BitColours.h"

BitBox::BitBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent), m_colour(bitcolours::gray()) {}

void BitBox::setColour(const QColor& c) {
    if (c == m_colour) return;
    m_colour = c;
    update();
}

void BitBox::paintEvent(QPaintEvent* event) {
    {
        QPainter p(this);
        p.fillRect(rect(), m_colour);
    }
    QCheckBox::paintEvent(event);
}

bool BitBox::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void BitBox::nextCheckState() {
    // Grayed is PartiallyChecked here; anything not Checked becomes Checked, so PartiallyChecked
    // goes to Checked.
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}
