#pragma once
#include <QCheckBox>
#include <QColor>

// A bit of a test-register column: a standard check box with the bit's name as its caption,
// drawn on a background colour of its own across the whole box.
//
// The colour is painted here rather than kept in the palette: a check box fills its background
// from the palette's Button role, which the style draws in its own grey.
class BitBox : public QCheckBox {
    Q_OBJECT
  public:
    explicit BitBox(const QString& text, QWidget* parent = nullptr);

    void setColour(const QColor& c);

  protected:
    void paintEvent(QPaintEvent* event) override;
    // A click toggles between checked and unchecked; a grayed box, which a new column shows until
    // its first read, turns checked, as the register row's grayed bit turns set.
    void nextCheckState() override;
    // The whole box takes the click, the coloured bar right of the caption too; the style would
    // take it only on the mark and the caption's text.
    bool hitButton(const QPoint& pos) const override;

  private:
    QColor m_colour;
};
