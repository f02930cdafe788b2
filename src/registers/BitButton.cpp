/*
 * Paints a bit button itself: setState, setColour and setCaption each store a differing value and
 * call changed(), which asks for at most one update until paintEvent runs. Clicks reach toggle()
 * through QAbstractButton's clicked signal and go through setState, so the state handler runs the
 * same way for clicks and program changes. paintEvent and showEvent both reset the pending-repaint
 * flag.
 */
#include "registers/BitButton.h"

#include <qdrawutil.h>

#include <QPainter>

#include "registers/BitColours.h"

BitButton::BitButton(std::function<void(State)> onStateChange, QWidget* parent)
    : QAbstractButton(parent),
      m_onStateChange(std::move(onStateChange)),
      m_colour(bitcolours::gray()) {
    // StrongFocus lets the button take the focus by tab and by click, so the dotted focus frame in
    // paintEvent can show.
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractButton::clicked, this, &BitButton::toggle);
}

void BitButton::setState(State s) {
    if (s == m_state) return;
    m_state = s;
    changed();
    // The handler runs after the state is stored, so a handler that reads state() already sees the
    // new one.
    if (m_onStateChange) m_onStateChange(s);
}

void BitButton::setColour(const QColor& c) {
    if (c == m_colour) return;
    m_colour = c;
    changed();
}

void BitButton::setCaption(const QString& s) {
    if (s == m_caption) return;
    m_caption = s;
    changed();
}

void BitButton::changed() {
    // A hidden button paints in full when it is shown; a visible one repaints once.
    if (m_repaintAsked || !isVisible()) return;
    m_repaintAsked = true;
    update();
}

void BitButton::showEvent(QShowEvent* event) {
    // Requests skipped while the button was hidden are covered by the full paint on showing, so
    // the flag starts fresh.
    m_repaintAsked = false;
    QAbstractButton::showEvent(event);
}

QSize BitButton::sizeHint() const { return QSize(33, 33); }

void BitButton::toggle() { setState(m_state == State::Set ? State::Clear : State::Set); }

void BitButton::paintEvent(QPaintEvent*) {
    m_repaintAsked = false;
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, m_colour);
    // A set bit looks pressed in, as a latched push button does.
    const bool sunken = m_state == State::Set || isDown();
    qDrawShadePanel(&p, r, palette(), sunken, 1);
    p.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    // The caption shifts one pixel right and down when sunken, following the pressed-in panel.
    p.drawText(sunken ? r.translated(1, 1) : r, Qt::AlignCenter, m_caption);
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::ButtonText), 1, Qt::DotLine));
        // A one-pixel pen's drawRect reaches one pixel past its rectangle's right and bottom, so
        // -4 there leaves the same 3-pixel margin as on the left and top.
        p.drawRect(r.adjusted(3, 3, -4, -4));
    }
}
