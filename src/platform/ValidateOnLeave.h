#pragma once
#include <QObject>
#include <QPointer>
#include <functional>
#include <initializer_list>
#include <vector>

class QAbstractButton;
class QFocusEvent;
class QWidget;

// A box's validate-on-leave: its handler runs when the focus is about to leave the box for another
// control of the same window. A handler that returns false refuses the move: the focus goes back
// to the box, and the mouse press that moved it does not reach the control it was aimed at.
// Switching to another window or opening a menu is no leave, and neither is the focus going
// nowhere (the window closing, the box going away).
class ValidateOnLeave : public QObject {
  public:
    // True lets the focus go.
    using Handler = std::function<bool()>;

    // The filter is a child of `box` and ends with it.
    static ValidateOnLeave* install(QWidget* box, Handler validate);

    // An access key presses its button without moving the focus first. Pressed while the box has
    // the focus, the key of one of these buttons runs the handler all the same, and a refusal
    // keeps the button from acting.
    void coverAccessKeys(std::initializer_list<QAbstractButton*> buttons);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    ValidateOnLeave(QWidget* box, Handler validate);
    void boxLosesFocus(const QFocusEvent* event);
    bool isCovered(const QObject* o) const;

    QWidget* m_box;
    Handler m_validate;
    std::vector<QPointer<QAbstractButton>> m_covered;
    // The control a refused mouse press aimed at; that press must not reach it.
    QPointer<QWidget> m_refusedTarget;
};
