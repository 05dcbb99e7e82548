/*
 * Prints the plant configuration from a loaded setup document, in passes over an index read
 * beforehand: central controls, zones, stations, then diverters. print() reads each record by its
 * section name, has PrintBlocks turn it into a block of cells and hands that to PrintRun, which
 * turns pages, draws and advances the line counter. Special stations are held back and printed
 * compactly after the full-page ones. The painter has to be active before PrintRun is built, since
 * the constructor already sets its font.
 */
#include "apps/setuped/setupprint.h"

#include "apps/setuped/devicerefnames.h"
#include "apps/setuped/printblocks.h"
#include "apps/setuped/printgrid.h"
#include "apps/setuped/printvalues.h"
#include "apps/setuped/setupedlog.h"
#include "shared/link/devicetypes.h"
#include "shared/link/setupccrecords.h"
#include "shared/link/setupdevicerecord.h"
#include "shared/link/setupindex.h"
#include "shared/services/language.h"

#include <QFont>
#include <QFontMetrics>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>

#include <vector>

namespace dt = devicetypes;

namespace {

constexpr int bodyPoints = 11;
// The title size is the body size times 1.6, cut to whole points.
constexpr int titlePoints = bodyPoints * 16 / 10;
constexpr int titleText = 303;
constexpr int pageNumberX = 950;
constexpr int pageNumberY = 2700;
constexpr int titleLines = 2;
constexpr int ccsPerPage = 2;
constexpr int zonesPerPage = 2;
constexpr int divertersPerPage = 3;

// station35, station36 and station37 qualify outright, station39 just with oben 0; with another
// oben it gets a full page of its own.
bool isSpecialStation(const zvdevice& node) {
    return node.typ == dt::station35 || node.typ == dt::station36 || node.typ == dt::station37 ||
           (node.typ == dt::station39 && node.oben == 0);
}

struct IndexEntry {
    QString section;
    int typ;
};

// Collects the sections in index order up to the end mark, so that print() can go over them
// several times and filter by type without reading the index again.
std::vector<IndexEntry> readindex(const IniDocument& setup) {
    std::vector<IndexEntry> entries;
    for (int n = 1;; ++n) {
        QString section = setupfile::readdevindex(setup, n);
        if (section == setupfile::indexEnd)
            return entries;
        const int typ = setupfile::readsectiontyp(setup, section);
        entries.push_back({std::move(section), typ});
    }
}

QFont printfont(int points) {
    QFont font;
    // Arial on the plant PCs; DejaVu Sans where it is missing, so the sheets keep their width.
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    font.setPointSize(points);
    return font;
}

// One print run: the painter on the device, the grid, the page and line counters.
class PrintRun {
  public:
    // The metrics are taken for the device, so line heights and text widths are in its own pixels.
    // m_grid is computed from m_body and therefore has to stay declared after it, as members are
    // initialised in declaration order.
    PrintRun(QPagedPaintDevice& device, QPainter& painter)
        : m_device(device), m_painter(painter), m_body(printfont(bodyPoints), &device),
          m_title(printfont(titlePoints), &device),
          m_grid(device.width(), device.height(), m_body.metrics.height()) {
        m_painter.setFont(m_body.font);
    }

    // The first page gets its number as soon as the document is begun.
    void begin() {
        m_page = 1;
        printpagenumber();
    }

    const PrintGrid& grid() const { return m_grid; }
    int line() const { return m_line; }
    int pages() const { return m_page; }

    void newpage() {
        m_device.newPage();
        ++m_page;
        m_line = 0;
        printpagenumber();
    }

    // Makes room for a block of `lines` lines: true when that took a new page.
    bool makeroom(int lines) {
        if (m_line == 0 || m_line + lines <= m_grid.linesPerPage())
            return false;
        newpage();
        return true;
    }

    // Drops the text entirely when its start lies outside the printable area. The white fill wipes
    // what is already under the text, so where two texts overlap the later one shows.
    void printtext(int x, int y, const QString& text, bool title = false) {
        const Font& font = title ? m_title : m_body;
        const QPoint at = m_grid.pixel(x, y);
        if (!m_grid.printable(at))
            return;
        const QRect area =
            m_grid.textrect(at, font.metrics.horizontalAdvance(text), font.metrics.height());
        m_painter.save();
        m_painter.setFont(font.font);
        m_painter.fillRect(area, Qt::white);
        m_painter.setClipRect(area);
        // drawText() takes the baseline, while `at` is the top left corner, hence the ascent.
        m_painter.drawText(at.x(), at.y() + font.metrics.ascent(), text);
        m_painter.restore();
    }

    void drawframe(int l0, int l1) {
        m_painter.save();
        m_painter.setPen(QPen(Qt::black, 0));
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawRect(m_grid.frame(l0, l1));
        m_painter.restore();
    }

    void printblock(const PrintBlock& block) {
        if (m_line + block.lines > m_grid.linesPerPage())
            qCWarning(lcSetupEd) << "a block of" << block.lines << "lines is longer than a page of"
                                 << m_grid.linesPerPage() << "lines; its lower rows are cut";
        for (const PrintCell& cell : block.cells)
            printtext(cell.x, (m_line + cell.row) * m_grid.lineHeight(), cell.text, cell.title);
        // Drawn after the cells, whose white backgrounds could otherwise paint over the frame.
        drawframe(m_line, m_line + block.lines);
        m_line += block.lines;
    }

    void title(const QString& text) {
        printtext(20, 10, text, true);
        drawframe(0, titleLines);
        m_line = titleLines;
    }

  private:
    struct Font {
        Font(const QFont& f, QPaintDevice* device) : font(f), metrics(f, device) {}
        QFont font;
        QFontMetrics metrics;
    };

    void printpagenumber() { printtext(pageNumberX, pageNumberY, QString::number(m_page)); }

    QPagedPaintDevice& m_device;
    QPainter& m_painter;
    Font m_body;
    Font m_title;
    PrintGrid m_grid;
    int m_page = 0;
    int m_line = 0;
};

} // namespace

// Keeps a reference, so the language object has to outlive this one.
SetupPrint::SetupPrint(const TLanguage& language) : m_language(language) {}

QString SetupPrint::titletext(const QString& headline, const QDateTime& printed) const {
    const QLocale locale = QLocale::system();
    return printvalues::labelled(m_language.gettext(titleText)) + headline + QStringLiteral("  ") +
           locale.toString(printed.date(), QLocale::ShortFormat) + u' ' +
           locale.toString(printed.time(), QLocale::LongFormat);
}

int SetupPrint::print(QPagedPaintDevice& device, const IniDocument& setup, const QString& headline,
                      const QDateTime& printed) const {
    const std::vector<IndexEntry> index = readindex(setup);
    const DeviceRefNames names(setup);
    const PrintBlocks blocks(m_language, names);

    QPainter painter;
    if (!painter.begin(&device)) {
        qCWarning(lcSetupEd) << "the printout could not be started";
        return 0;
    }
    PrintRun run(device, painter);
    run.begin();
    run.title(titletext(headline, printed));

    // Blocks counted to a page: a block that needed a fresh page of its own starts the count
    // anew.
    const auto counted = [&run](const PrintBlock& block, int perPage, int& count) {
        if (++count > perPage) {
            run.newpage();
            count = 1;
        }
        if (run.makeroom(block.lines))
            count = 1;
        run.printblock(block);
    };

    int count = 0;
    for (const IndexEntry& entry : index) {
        if (entry.typ != ccNodeType)
            continue;
        counted(blocks.ccblock(setupfile::readcc(setup, entry.section)), ccsPerPage, count);
    }

    run.newpage();
    count = 0;
    for (const IndexEntry& entry : index) {
        if (entry.typ != zoneNodeType)
            continue;
        counted(blocks.zoneblock(setupfile::readzone(setup, entry.section)), zonesPerPage, count);
    }

    std::vector<zvdevice> special;
    for (const IndexEntry& entry : index) {
        if (entry.typ < dt::station20)
            continue;
        const zvdevice node = setupfile::readdevice(setup, entry.section);
        if (isSpecialStation(node)) {
            special.push_back(node);
            continue;
        }
        run.newpage();
        run.printblock(blocks.stationblock(node, StationMode::Full));
    }

    run.newpage();
    for (const zvdevice& node : special) {
        if (run.line() > run.grid().linesPerPage() / 2)
            run.newpage();
        const PrintBlock block = blocks.stationblock(node, StationMode::Compact);
        run.makeroom(block.lines);
        run.printblock(block);
    }

    run.newpage();
    count = 0;
    for (const IndexEntry& entry : index) {
        // The upper bound keeps out the stations, which have been printed above.
        if (entry.typ < dt::bridgeDiverter || entry.typ >= dt::station20)
            continue;
        counted(blocks.diverterblock(setupfile::readdevice(setup, entry.section)), divertersPerPage,
                count);
    }

    // At least 4 here: page 1 and the three unconditional page turns before the zones, the compact
    // stations and the diverters. A result of 0 therefore stays distinct.
    const int pages = run.pages();
    painter.end();
    return pages;
}
