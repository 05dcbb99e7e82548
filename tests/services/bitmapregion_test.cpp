/*
 * Checks how a picture becomes a window shape: pixels of the same colour as the top-left one drop
 * out and the others make up the region. Pictures are written as rows of text, turned into images
 * by picture(), and the region comes back as text through drawn(), so a failed comparison can be
 * read as a shape. The last argument of bitmapregion says whether the picture is scaled to the
 * given size.
 */
#include "shared/services/ui/bitmapregion.h"

#include <gtest/gtest.h>

#include <QColor>

#include <cstring>
#include <string>

#include <vector>

namespace {

const QRgb background = qRgb(0, 0, 255);
const QRgb body = qRgb(200, 200, 200);

// A picture drawn from rows of text: '#' is body, anything else the background colour. The
// top-left character must be background, as in every shaped-window picture.
QImage picture(const std::vector<const char*>& rows) {
    // The first row sets the width, so there must be at least one row and no row may be shorter
    // than the first.
    QImage image(int(strlen(rows.front())), int(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, rows[y][x] == '#' ? body : background);
    return image;
}

// The region as rows of text over an area, for readable comparisons.
std::vector<std::string> drawn(const QRegion& region, QSize area) {
    std::vector<std::string> rows;
    for (int y = 0; y < area.height(); ++y) {
        std::string row;
        for (int x = 0; x < area.width(); ++x)
            row += region.contains(QPoint(x, y)) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

TEST(BitmapRegion, keepsEveryPixelThatDiffersFromTheTopLeft) {
    const std::vector<const char*> rows = {
        "......",
        ".##.#.",
        ".#..#.",
        "..###.",
    };
    const QImage image = picture(rows);
    // Without scaling the size of 60 by 40 has no effect: the region stays in the picture's own 6
    // by 4 pixels.
    const QRegion region = bitmapregion(image, QSize(60, 40), false);
    EXPECT_EQ(drawn(region, image.size()),
              (std::vector<std::string>{"......", ".##.#.", ".#..#.", "..###."}));
    EXPECT_EQ(region.boundingRect(), QRect(1, 1, 4, 3));
}

TEST(BitmapRegion, backgroundIsWhateverColourTheTopLeftPixelHas) {
    // '#' is top left here and so counts as background; only the '.' at (1, 1) remains.
    QImage image = picture({"##", "#."});
    EXPECT_EQ(drawn(bitmapregion(image, image.size(), false), image.size()),
              (std::vector<std::string>{"..", ".#"}));
}

TEST(BitmapRegion, scalesPixelsToTheControl) {
    // Factor 2 both ways: pixel (1, 1) covers columns and rows 2 to 3, pixel (2, 2) covers 4 to 5.
    const QImage image = picture({"...", ".#.", "..#"});
    EXPECT_EQ(
        drawn(bitmapregion(image, QSize(6, 6), true), QSize(6, 6)),
        (std::vector<std::string>{"......", "......", "..##..", "..##..", "....##", "....##"}));
}

TEST(BitmapRegion, shrinkingRoundsHalvesToEven) {
    // Edges 0, 0.5, 1, 1.5, 2 become 0, 0, 1, 2, 2: pixel 1 keeps one column, pixel 3 none.
    EXPECT_EQ(drawn(bitmapregion(picture({".#.."}), QSize(2, 1), true), QSize(2, 1)),
              (std::vector<std::string>{"#."}));
    EXPECT_TRUE(bitmapregion(picture({"...#"}), QSize(2, 1), true).isEmpty());
}

TEST(BitmapRegion, plainOrMissingPicturesGiveNoShape) {
    EXPECT_TRUE(bitmapregion(picture({"...", "..."}), QSize(3, 2), false).isEmpty());
    EXPECT_TRUE(bitmapregion(QImage(), QSize(30, 20), true).isEmpty());
}

} // namespace
