/*
 * Draws the style's indicator with no text, then its own word-wrapped caption beside it; a click
 * anywhere in the widget counts as a click on the box.
 */
#include "windows/WrappingCheckBox.h"

#include <QStyleOptionButton>
#include <QStylePainter>

void WrappingCheckBox::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    const QString caption = opt.text;
    // Cleared so the style draws no caption of its own; the wrapped copy is drawn afterwards.
    opt.text.clear();
    p.drawControl(QStyle::CE_CheckBox, opt);
    const QRect indicator = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, this);
    const QRect textRect = rect().adjusted(indicator.right() + 4, 0, 0, 0);
    p.drawItemText(textRect,
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap | Qt::TextShowMnemonic,
                   opt.palette, isEnabled(), caption, QPalette::WindowText);
}

bool WrappingCheckBox::hitButton(const QPoint& pos) const { return rect().contains(pos); }
