#pragma once
#include <QAbstractButton>
#include <QColor>

// A graphical three-state bit button (push-button look): clear, set or grayed, with a caption and
// a background colour of its own. It paints itself and repaints only when something it shows
// changed, because a register window redraws hundreds of these on every read.
//
// stateChanged is emitted on every change of the state, whether a click or the program made it,
// and never when the state is set to the one it already has.
class BitButton : public QAbstractButton {
    Q_OBJECT
  public:
    enum class State { Clear = 0, Set = 1, Grayed = 2 };

    explicit BitButton(QWidget* parent = nullptr);

    State state() const { return m_state; }
    void setState(State s);

    QColor colour() const { return m_colour; }
    void setColour(const QColor& c);

    // The caption is kept here rather than as the button's text: setting that text costs a
    // geometry update and an accessibility event each time.
    const QString& caption() const { return m_caption; }
    void setCaption(const QString& s);

    QSize sizeHint() const override;

  signals:
    void stateChanged(BitButton::State state);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    // A click makes a set button clear and any other one set: a grayed button shows "0", so the
    // user who clicks it expects to see it turn to "1".
    void toggle();
    // Asks for one repaint however many things change before it comes.
    void changed();

    State m_state = State::Grayed;
    QColor m_colour;
    QString m_caption;
    bool m_repaintAsked = false;
};
