/*
 * Checks that twips() rounds to the nearest pixel at 15 twips a pixel, the same way on both sides
 * of zero (8 gives 1, -8 gives -1), and that pixelsInTwips round-trips.
 */
#include <gtest/gtest.h>

#include "platform/Twips.h"

TEST(Twips, RoundToTheNearestPixelOnBothSidesOfZero) {
    const struct {
        int twips, pixels;
    } cases[] = {{0, 0},  {7, 0},   {8, 1},    {15, 1},   {22, 1},      {23, 2},
                 {-7, 0}, {-8, -1}, {-22, -1}, {-23, -2}, {11295, 753}, {5445, 363}};
    for (const auto& c : cases) EXPECT_EQ(twips(c.twips), c.pixels) << c.twips;
    for (int px : {-3, 0, 1, 857}) EXPECT_EQ(twips(pixelsInTwips(px)), px) << px;
}
