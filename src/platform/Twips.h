#pragma once
#include <QWidget>

// Layouts are given in twips; the screen here has 15 twips a pixel.
constexpr int twips(int t) { return (t >= 0 ? t + 7 : t - 7) / 15; }

// Places a widget at a position and size given in twips.
inline void place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(twips(left), twips(top), twips(width), twips(height));
}
