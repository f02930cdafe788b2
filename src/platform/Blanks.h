#pragma once
#include <QString>
#include <QStringView>

// Blanks are spaces and tabs: what definition items, INI lines and number texts may have around
// their value.
constexpr bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }
constexpr bool isSpace(QChar c) { return c == u' '; }
// What a register text or a typed hex field ignores wherever it stands: blanks and line feeds.
constexpr bool isBlankOrLineFeed(QChar c) { return isBlank(c) || c == u'\n'; }
// What a data block may hold between its digits: blanks and both line-end characters.
constexpr bool isBlankOrLineEnd(QChar c) { return isBlankOrLineFeed(c) || c == u'\r'; }

// `s` without the characters at either end for which `drop` holds.
template <typename Drop>
QStringView trimmedBy(QStringView s, Drop drop) {
    qsizetype b = 0, e = s.size();
    while (b < e && drop(s[b])) ++b;
    while (e > b && drop(s[e - 1])) --e;
    return s.mid(b, e - b);
}

// `s` without the blanks at either end.
inline QStringView trimmedBlanks(QStringView s) { return trimmedBy(s, isBlank); }
// `s` without the spaces at either end; a tab stays where it is.
inline QStringView trimmedSpaces(QStringView s) { return trimmedBy(s, isSpace); }

// `s` without the characters, wherever they stand, for which `drop` holds.
template <typename Drop>
QString withoutAny(QStringView s, Drop drop) {
    QString out;
    out.reserve(s.size());
    for (QChar c : s)
        if (!drop(c)) out.append(c);
    return out;
}
