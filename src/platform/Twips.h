#pragma once
#include <QWidget>

// Layouts are given in twips; the screen here has 15 twips a pixel.
constexpr int kTwipsPerPixel = 15;

// A length in twips as whole pixels, to the nearest.
constexpr int twips(int t) {
    return (t >= 0 ? t + kTwipsPerPixel / 2 : t - kTwipsPerPixel / 2) / kTwipsPerPixel;
}

// A length in pixels as twips.
constexpr int pixelsInTwips(int px) { return px * kTwipsPerPixel; }

// Places a widget at a position and size given in twips.
inline void place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(twips(left), twips(top), twips(width), twips(height));
}

// A new control of type W with `text`, placed in `parent` at a position and size given in twips.
template <typename W>
W* placed(QWidget* parent, const QString& text, int left, int top, int width, int height) {
    auto* w = new W(text, parent);
    place(w, left, top, width, height);
    return w;
}
