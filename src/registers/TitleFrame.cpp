#include "registers/TitleFrame.h"

#include <QEvent>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <algorithm>

TitleFrame::TitleFrame(QWidget* parent) : QGroupBox(parent) {}

void TitleFrame::setCaption(const QString& caption) {
    m_caption = caption;
    fit();
}

void TitleFrame::resizeEvent(QResizeEvent* event) {
    fit();
    QGroupBox::resizeEvent(event);
}

void TitleFrame::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) fit();
    QGroupBox::changeEvent(event);
}

QString TitleFrame::shownText(int room) const {
    const QFontMetrics fm(font());
    // No visible character is narrower than a pixel, so more characters than pixels never fit.
    qsizetype n = std::min<qsizetype>(m_caption.size(), std::max(room, 0) + 1);
    if (n == m_caption.size())
        return fm.elidedText(m_caption, Qt::ElideRight, room, Qt::TextShowMnemonic);
    if (m_caption[n - 1].isHighSurrogate()) --n;
    // The caption goes on beyond the part measured, so it is cut whatever that part measures.
    const QString ellipsis(QChar(0x2026));
    QString s = fm.elidedText(m_caption.left(n), Qt::ElideRight,
                              room - fm.horizontalAdvance(ellipsis), Qt::TextShowMnemonic);
    if (!s.endsWith(ellipsis)) s += ellipsis;
    return s;
}

void TitleFrame::fit() {
    // The style places the title with a margin at its left; keep the same one at its right.
    QStyleOptionGroupBox opt;
    initStyleOption(&opt);
    const auto labelRect = [&](const QString& text) {
        opt.text = text;
        return style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, this);
    };
    const int margin = std::max(labelRect(QString()).left(), 0);
    int room = width() - 2 * margin;
    QString shown = shownText(room);
    // The style may draw the title a little wider than its text: narrow until it fits.
    while (!shown.isEmpty() && room > 0) {
        const int overflow = labelRect(shown).right() + 1 + margin - width();
        if (overflow <= 0) break;
        room -= overflow;
        shown = shownText(room);
    }
    if (shown != title()) setTitle(shown);
}
