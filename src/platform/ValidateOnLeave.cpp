/*
 * Watches one box's focus-out through an event filter and runs its handler once the focus has
 * landed on another widget of the same window. On a refusal the focus is pulled back, and for a
 * mouse-made move the next press or double-click on the target is swallowed; the filter sits on
 * that target only until the next pass of the event loop. Covered buttons carry the same filter,
 * so their shortcut events run the handler while the box holds the focus.
 */
#include "platform/ValidateOnLeave.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QTimer>
#include <algorithm>

ValidateOnLeave::ValidateOnLeave(QWidget* box, Handler validate)
    : QObject(box), m_box(box), m_validate(std::move(validate)) {
    box->installEventFilter(this);
}

ValidateOnLeave* ValidateOnLeave::install(QWidget* box, Handler validate) {
    return new ValidateOnLeave(box, std::move(validate));
}

// The buttons are held by QPointer, so a destroyed one turns null and no longer matches in
// isCovered.
void ValidateOnLeave::coverAccessKeys(std::initializer_list<QAbstractButton*> buttons) {
    for (QAbstractButton* b : buttons) {
        b->installEventFilter(this);
        m_covered.emplace_back(b);
    }
}

bool ValidateOnLeave::isCovered(const QObject* o) const {
    return std::any_of(m_covered.begin(), m_covered.end(),
                       [o](const QPointer<QAbstractButton>& b) { return b == o; });
}

void ValidateOnLeave::boxLosesFocus(const QFocusEvent* event) {
    const Qt::FocusReason reason = event->reason();
    // Window activation changes and popups such as menus are not leaves, so the handler does not
    // run.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return;
    // The focus has already moved on when the box hears of it.
    QWidget* target = QApplication::focusWidget();
    // No focus widget, or one in another window, means the focus went nowhere this box watches;
    // the focus back on the box itself is no leave either.
    if (!target || target == m_box || target->window() != m_box->window()) return;
    if (m_validate()) return;

    m_box->setFocus(Qt::OtherFocusReason);
    // A keyboard-made move needs nothing more: the refocus above undoes it.
    if (reason != Qt::MouseFocusReason) return;
    // The press that moved the focus follows at once; nothing later may be swallowed.
    m_refusedTarget = target;
    // A covered button already carries this filter for its shortcut; the timer removes only a
    // filter added here, so shortcut handling survives.
    const bool watchedAlready = isCovered(target);
    if (!watchedAlready) target->installEventFilter(this);
    // The zero-delay timer runs after the pending press has been delivered, so it clears
    // m_refusedTarget and the temporary filter even when no press arrived to clear them.
    QTimer::singleShot(0, this, [this, aimed = QPointer<QWidget>(target), watchedAlready] {
        if (aimed && !watchedAlready) aimed->removeEventFilter(this);
        if (m_refusedTarget == aimed) m_refusedTarget = nullptr;
    });
}

bool ValidateOnLeave::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type t = event->type();
    if (watched == m_box) {
        if (t == QEvent::FocusOut) boxLosesFocus(static_cast<QFocusEvent*>(event));
        return false;
    }
    // Only the first press on the refused target is eaten; clearing the pointer lets later clicks
    // through.
    if ((t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick) &&
        watched == m_refusedTarget) {
        m_refusedTarget = nullptr;
        return true;
    }
    // Returning true consumes the shortcut, so a refusal keeps the covered button from acting.
    if (t == QEvent::Shortcut && isCovered(watched) && QApplication::focusWidget() == m_box)
        return !m_validate();
    return false;
}
