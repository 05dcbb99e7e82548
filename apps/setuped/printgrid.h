#pragma once

#include <QPoint>
#include <QRect>

// The page grid of the setup printout: positions in 0.1 mm on an A4 sheet of 2100 x 2970 units,
// counted from 10 mm right of and below the sheet's corner, mapped linearly onto the printer's
// page of W x H pixels; a centimetre kept free at the right and the bottom; print lines of LH
// units. Integer arithmetic throughout, so every printer places a row on the same pixel the
// sheets always had.
class PrintGrid {
  public:
    static constexpr int sheetWidth = 2100;
    static constexpr int sheetHeight = 2970;
    static constexpr int originOffset = 100;
    // The lowest grid position a line may take: 10 mm above the bottom edge.
    static constexpr int printableHeight = 2770;

    // `textHeight`: the pixel height of a line of body text on this printer.
    PrintGrid(int width, int height, int textHeight);

    int width() const { return m_width; }
    int height() const { return m_height; }
    int cmX() const { return m_width / 21; }
    int cmY() const { return m_height * 10 / 297; }
    // Line height in 0.1 mm.
    int lineHeight() const { return m_lineHeight; }
    int linesPerPage() const { return printableHeight / m_lineHeight; }

    QPoint pixel(int x, int y) const;
    // Whether a text placed at this pixel shows at all: it starts left of the right margin and
    // above the bottom margin.
    bool printable(QPoint pixel) const;
    // The rectangle a text of this size takes, cut at the right and bottom margins.
    QRect textrect(QPoint pixel, int textWidth, int textHeight) const;
    // The frame from print line l0 to print line l1, between the side margins.
    QRect frame(int l0, int l1) const;

  private:
    int m_width;
    int m_height;
    int m_lineHeight;
};
