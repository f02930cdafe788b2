#pragma once
#include <QAbstractButton>
#include <QColor>
#include <functional>

// A graphical three-state bit button (push-button look): clear, set or grayed, with a caption and
// a background colour of its own. It paints itself and repaints only when something it shows
// changed, because a register window redraws hundreds of these on every read.
//
// Its state-change handler runs on every change of the state, whether a click or the program made
// it, and never when the state is set to the one it already has. The button calls it itself rather
// than through a signal: a read changes up to sixteen states a row, and each emission reaches into
// the button's connection data, which with hundreds of rows has long left the processor's cache.
class BitButton : public QAbstractButton {
    Q_OBJECT
  public:
    enum class State { Clear = 0, Set = 1, Grayed = 2 };

    BitButton(std::function<void(State)> onStateChange, QWidget* parent = nullptr);

    State state() const { return m_state; }
    void setState(State s);

    QColor colour() const { return m_colour; }
    void setColour(const QColor& c);

    // The caption is kept here rather than as the button's text: setting that text costs a
    // geometry update and an accessibility event each time.
    const QString& caption() const { return m_caption; }
    void setCaption(const QString& s);

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    // A click makes a set button clear and any other one set: a grayed button shows "0", so the
    // user who clicks it expects to see it turn to "1".
    void toggle();
    // Asks for one repaint however many things change before it comes.
    void changed();

    std::function<void(State)> m_onStateChange;
    State m_state = State::Grayed;
    QColor m_colour;
    QString m_caption;
    bool m_repaintAsked = false;
};
