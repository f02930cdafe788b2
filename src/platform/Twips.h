#pragma once

// Layouts are given in twips; the screen here has 15 twips a pixel.
constexpr int twips(int t) { return (t >= 0 ? t + 7 : t - 7) / 15; }
