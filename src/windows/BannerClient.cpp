/*
 * Paints the main window's client area: a black fill, a rounded gradient band, a battery with a
 * charge bolt at the band's left end, and a bold title to its right. The band is kept in twips and
 * turned into pixels on each paint, and the battery's size and place follow the band's height.
 */
#include "windows/BannerClient.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "platform/Twips.h"

BannerClient::BannerClient(const QRect& bandInTwips, QWidget* parent)
    : QWidget(parent), m_band(bandInTwips) {}

void BannerClient::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    p.setRenderHint(QPainter::Antialiasing);

    // Each twip measure of the stored band becomes a pixel measure here, at paint time.
    const QRectF band(twips(m_band.left()), twips(m_band.top()), twips(m_band.width()),
                      twips(m_band.height()));
    QLinearGradient g(band.topLeft(), band.topRight());
    g.setColorAt(0.0, QColor(0x10, 0x30, 0x60));
    g.setColorAt(0.6, QColor(0x10, 0x70, 0x80));
    g.setColorAt(1.0, QColor(0x20, 0x20, 0x20));
    QPainterPath rounded;
    rounded.addRoundedRect(band, 6, 6);
    p.fillPath(rounded, g);

    // A battery with a charge bolt at the left end of the band.
    const qreal h = band.height() * 0.56;
    // h is 56% of the band's height; the body is 1.7h wide, 0.4h in from the band's left and
    // centred in height. A band 40 px high gives h = 22.4 and a body 38.08 by 22.4 px.
    const QRectF cell(band.left() + h * 0.4, band.center().y() - h / 2, h * 1.7, h);
    p.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(cell, 3, 3);
    // The terminal sits on the body's right edge, h/6 wide and h/2.5 high, centred on the body.
    p.fillRect(QRectF(cell.right(), cell.center().y() - h / 5, h / 6, h / 2.5),
               QColor(0xE0, 0xE0, 0xE0));
    QPolygonF bolt;
    const QPointF c = cell.center();
    // The six points are symmetric through the body's centre, so the bolt stays centred.
    bolt << c + QPointF(h * 0.10, -h * 0.38) << c + QPointF(-h * 0.22, h * 0.06)
         << c + QPointF(0, h * 0.06) << c + QPointF(-h * 0.10, h * 0.38)
         << c + QPointF(h * 0.22, -h * 0.06) << c + QPointF(0, -h * 0.06);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xD0, 0x40));
    p.drawPolygon(bolt);

    QFont f = font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.5);
    p.setFont(f);
    p.setPen(Qt::white);
    // The title begins 0.6h right of the body, past the terminal.
    const QRectF text = band.adjusted(cell.right() - band.left() + h * 0.6, 0, 0, 0);
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("tz58306  Battery Charger  \u2013  Register Map"));
}
