#pragma once
#include <QGroupBox>
#include <QString>

// A titled frame whose title may be of any length, as a definition file gives it. The frame keeps
// the whole text and shows as much of it as fits its width, cut with an ellipsis. The group box
// itself only ever holds the part shown: it measures and shapes its title on every layout and
// every paint, which with a title of megabytes froze the window.
class TitleFrame : public QGroupBox {
    Q_OBJECT
  public:
    explicit TitleFrame(QWidget* parent = nullptr);

    // Set it once the frame has its size; a later resize fits the title again.
    void setCaption(const QString& caption);
    const QString& caption() const { return m_caption; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // Puts the part of the caption that fits the frame into the group box's title.
    void fit();
    // The caption cut with an ellipsis to at most `room` pixels, measured without ever shaping
    // more of it than can be shown.
    QString shownText(int room) const;

    QString m_caption;
};
