/*
 * Maps sheet positions and print lines to printer pixels, multiplying before each division so that
 * the rounding down happens once, at the end.
 */
#include "apps/setuped/printgrid.h"

#include <algorithm>

PrintGrid::PrintGrid(int width, int height, int textHeight)
    // A line is never thinner than one unit, however coarse the printer reports its text.
    : m_width(width), m_height(height),
      m_lineHeight(std::max(1, (textHeight + 5) * sheetHeight / std::max(1, height))) {}

QPoint PrintGrid::pixel(int x, int y) const {
    return {(x + originOffset) * m_width / sheetWidth, (y + originOffset) * m_height / sheetHeight};
}

bool PrintGrid::printable(QPoint pixel) const {
    return pixel.x() <= m_width - cmX() && pixel.y() <= m_height - cmY();
}

QRect PrintGrid::textrect(QPoint pixel, int textWidth, int textHeight) const {
    // `right` and `bottom` lie one pixel past the text, while QRect takes its second corner as
    // included, hence the -1: a 50 pixel wide text at x 100 covers 100 to 149.
    const int right = std::min(pixel.x() + textWidth, m_width - cmX());
    const int bottom = std::min(pixel.y() + textHeight, m_height - cmY());
    return QRect(pixel, QPoint(right - 1, bottom - 1));
}

QRect PrintGrid::frame(int l0, int l1) const {
    const int top = l0 * m_lineHeight * m_height / sheetHeight + cmY();
    const int bottom = l1 * m_lineHeight * m_height / sheetHeight + cmY();
    return QRect(QPoint(cmX(), top), QPoint(m_width - cmX(), bottom));
}
