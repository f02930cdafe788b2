#pragma once
#include <QStringView>

// Blanks are spaces and tabs: what definition items, INI lines and number texts may have around
// their value.
constexpr bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }
constexpr bool isSpace(QChar c) { return c == u' '; }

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
