#pragma once
#include <QRect>
#include <QWidget>

// The main window's client area: black, with a banner across the strip above the first row.
// Decoration only.
class BannerClient : public QWidget {
  public:
    // `bandInTwips`: where the banner lies, in twips of the client area.
    BannerClient(const QRect& bandInTwips, QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QRect m_band;
};
