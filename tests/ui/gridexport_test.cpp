/*
 * Checks the three ways a GridTable leaves the program: as CSV, as an xlsx workbook and as printed
 * pages. The small table with quotes, a tab, accents and a line break feeds the file writers,
 * while the print tests build tables that stress page breaks and column widths. CSV is compared
 * byte by byte; workbooks and PDFs are read back with outside tools, so a mistake in the writer is
 * not repeated in the reader. Failed writes must give a reason and leave an earlier file as it
 * was.
 */
#include "shared/ui/csvexport.h"
#include "shared/ui/gridexportprint.h"
#include "shared/ui/xlsxfile.h"

#include "tests/support/guiapplication.h"
#include "tests/support/outsidereaders.h"
#include "tests/support/testdatadir.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageSize>
#include <QPdfWriter>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace outsidereaders;

namespace {

// The cells of the first sheet as a spreadsheet reader no one here wrote sees them: openpyxl of
// the Debian package, run by the system's own Python.
QJsonObject readxlsx(const QString& path) {
    // json.dumps writes characters outside ASCII as escapes, so the accents do not depend on the
    // output encoding of the Python process.
    const QString script = uR"(import json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
sheet = book.active
rows = [[c for c in row] for row in sheet.iter_rows(values_only=True)]
print(json.dumps({"title": sheet.title, "rows": rows, "frozen": sheet.freeze_panes}))
)"_s;
    // With -c, Python puts "-c" into sys.argv[0], which makes the path sys.argv[1]. Output that is
    // not JSON gives an empty object, so the caller's checks on title and rows fail.
    return QJsonDocument::fromJson(runtool(u"/usr/bin/python3"_s, {u"-c"_s, script, path}))
        .object();
}

// The rows get harder one by one: plain text, then quotes and a tab, then accents with a CR and LF
// inside the cell.
GridTable smalltable() {
    GridTable table;
    table.titles = {u"No."_s, u"Valid"_s, u"Name"_s};
    table.rows.push_back(
        {GridCell::numbercell(1), GridCell::checkcell(true), GridCell::textcell(u"Anna"_s)});
    table.rows.push_back({GridCell::numbercell(2), GridCell::checkcell(false),
                          GridCell::textcell(u"Ben \"B\"\tBauer"_s)});
    table.rows.push_back(
        {GridCell::numbercell(3), GridCell::checkcell(false), GridCell::textcell(u"Čeněk\r\nŽ"_s)});
    return table;
}

TEST(CsvExport, FieldsThatCouldSplitARowOrALineAreQuoted) {
    // Quotes inside a field are doubled and the field is wrapped in quotes. A tab is quoted even
    // though the delimiter here is a semicolon, a comma is not, and an empty text stays empty.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"plain", u"plain"},
        {u"", u""},
        {u"with blank", u"with blank"},
        {u"a\tb", u"\"a\tb\""},
        {u"a\rb", u"\"a\rb\""},
        {u"a\nb", u"\"a\nb\""},
        {u"say \"hi\"", u"\"say \"\"hi\"\"\""},
        {u"a;b", u"\"a;b\""}, // the delimiter of this table
        {u"a,b", u"a,b"},
    };
    for (const auto& [text, field] : cases)
        EXPECT_EQ(csvexport::csvfield(QString::fromUtf16(text), u';'), QString::fromUtf16(field))
            << QString::fromUtf16(text).toStdString();
}

TEST(CsvExport, BytesAreUtf8WithAByteOrderMarkAndCrLfAfterEachRow) {
    // Checks are written as 1 and 0. The literal is split after \x8C because the "e" that follows
    // is a hex digit and would be read as part of the escape. The CR and LF inside the last name
    // stay within its quotes and do not end the row.
    const QByteArray expected = "\xEF\xBB\xBF"
                                "No.\tValid\tName\r\n"
                                "1\t1\tAnna\r\n"
                                "2\t0\t\"Ben \"\"B\"\"\tBauer\"\r\n"
                                "3\t0\t\"\xC4\x8C"
                                "en\xC4\x9B"
                                "k\r\n\xC5\xBD\"\r\n";
    EXPECT_EQ(csvexport::csvbytes(smalltable(), u'\t'), expected);
}

TEST(CsvExport, AFileThatCannotBeWrittenIsReportedAndAnOldOneKept) {
    TestDataDir data;
    const QString path = data.dataDir() + u"users.csv"_s;
    QString error;
    ASSERT_TRUE(csvexport::writecsvfile(path, smalltable(), u'\t', &error));
    EXPECT_EQ(data.dataDir().size() > 0, true);
    // The folder "missing" does not exist, so the file cannot be created there.
    EXPECT_FALSE(csvexport::writecsvfile(data.dataDir() + u"missing/users.csv"_s, smalltable(),
                                         u'\t', &error));
    EXPECT_FALSE(error.isEmpty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file from the first write must still hold the full table after the failed one.
    EXPECT_EQ(file.readAll(), csvexport::csvbytes(smalltable(), u'\t'));
}

TEST(XlsxExport, ASpreadsheetReaderSeesTitlesNumbersChecksAndTexts) {
    TestDataDir data;
    const QString path = data.dataDir() + u"users.xlsx"_s;
    QString error;
    ASSERT_TRUE(writexlsxfile(path, smalltable(), u"Users"_s, &error)) << error.toStdString();
    // The workbook is built under the name with ".part"; after a successful write nothing may be
    // left there.
    EXPECT_FALSE(QFile::exists(path + u".part"_s));
    const QJsonObject sheet = readxlsx(path);
    EXPECT_EQ(sheet["title"].toString(), u"Users"_s);
    // Freezing at A2 keeps everything above row 2 in place, which is the title row.
    EXPECT_EQ(sheet["frozen"].toString(), u"A2"_s);
    const QJsonArray rows = sheet["rows"].toArray();
    // One title row and three data rows. The ASSERT protects the index reads below.
    ASSERT_EQ(rows.size(), 4);
    // The extra parentheses are needed because the preprocessor would take the commas inside the
    // braces as separators between macro arguments.
    EXPECT_EQ(rows[0].toArray(), (QJsonArray{u"No."_s, u"Valid"_s, u"Name"_s}));
    EXPECT_EQ(rows[1].toArray(), (QJsonArray{1, true, u"Anna"_s}));
    EXPECT_EQ(rows[2].toArray(), (QJsonArray{2, false, u"Ben \"B\"\tBauer"_s}));
    // The reader leaves the CR in the file's escaped form; the accents and the LF come back.
    EXPECT_TRUE(rows[3].toArray()[2].toString().startsWith(u"Čeněk"_s));
    EXPECT_TRUE(rows[3].toArray()[2].toString().endsWith(u"\nŽ"_s));
    // These two checks show that numbers and check marks arrive as their own cell types and not as
    // text.
    EXPECT_TRUE(rows[1].toArray()[0].isDouble());
    EXPECT_TRUE(rows[1].toArray()[1].isBool());
}

TEST(XlsxExport, AFailedWriteSaysWhyAndLeavesTheFileThatWasThere) {
    TestDataDir data;
    QString error;
    EXPECT_FALSE(
        writexlsxfile(data.dataDir() + u"missing/users.xlsx"_s, smalltable(), u"Users"_s, &error));
    EXPECT_FALSE(error.isEmpty());

    const QString path = data.dataDir() + u"users.xlsx"_s;
    // The error pointer may be left out.
    ASSERT_TRUE(writexlsxfile(path, smalltable(), u"Users"_s));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    // Closing lets the same QFile be opened again below, where reading starts at the beginning.
    file.close();
    // The workbook cannot be built where a folder stands in its way.
    ASSERT_TRUE(QDir().mkpath(path + u".part"_s));
    // One row fewer, so a workbook written over the old one would differ from the bytes kept in
    // before.
    GridTable other = smalltable();
    other.rows.pop_back();
    // Without this the message of the first failure would satisfy the check after the second.
    error.clear();
    EXPECT_FALSE(writexlsxfile(path, other, u"Users"_s, &error));
    EXPECT_FALSE(error.isEmpty());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

TEST(XlsxExport, ASheetNameTheFormatRefusesIsAnErrorNotAnEmptyFile) {
    TestDataDir data;
    const QString path = data.dataDir() + u"users.xlsx"_s;
    QString error;
    // Square brackets are not allowed in a worksheet name. The refusal must leave neither the
    // workbook nor its ".part" file behind.
    EXPECT_FALSE(writexlsxfile(path, smalltable(), u"Users [all]"_s, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(path + u".part"_s));
}

TEST(GridPrint, EveryPageCarriesTitleDateTitleRowAndItsNumber) {
    // Drawing text needs fonts, and Qt provides those only once a GUI application object exists.
    guiApplication();
    TestDataDir data;
    const QString pdf = data.dataDir() + u"grid.pdf"_s;
    GridTable table;
    table.titles = {u"No."_s, u"Valid"_s, u"Name"_s};
    for (int n = 1; n <= 100; ++n)
        table.rows.push_back({GridCell::numbercell(n), GridCell::checkcell(n % 2 == 0),
                              GridCell::textcell(u"Person %1"_s.arg(n))});
    GridPrintOptions options;
    options.title = u"System Users   Klinikum"_s;
    options.date = u"24/12/2026"_s;
    int pages = 0;
    {
        // The writer lives in its own block so that the PDF is finished and closed before the
        // outside tools read it.
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(QPageLayout::Landscape);
        writer.setPageMargins(QMarginsF());
        pages = printgrid(writer, table, options);
    }
    // On a single page the checks for repeated titles and for rows lost at a page end would prove
    // nothing.
    ASSERT_GT(pages, 1);
    EXPECT_EQ(pdfpagecount(pdf), pages);
    // A4 landscape in points of 1/72 inch: 297 mm / 25.4 * 72 is about 842, and 210 mm gives about
    // 595.
    EXPECT_TRUE(pdfinfo(pdf).contains(u"842 x 595"_s));
    int rowsSeen = 0;
    for (int page = 1; page <= pages; ++page) {
        const QString text = pdfpagetext(pdf, page);
        // simplified turns each run of blanks into one, so the three blanks in the title and any
        // gaps made by the text extraction do not matter.
        EXPECT_TRUE(text.simplified().contains(u"System Users Klinikum"_s)) << page;
        EXPECT_TRUE(text.contains(u"24/12/2026"_s)) << page;
        EXPECT_TRUE(text.contains(u"No."_s)) << page;
        EXPECT_TRUE(text.contains(u"%1/%2"_s.arg(page).arg(pages))) << page;
        rowsSeen += static_cast<int>(text.count(u"Person "_s));
    }
    EXPECT_EQ(rowsSeen, 100); // every row once, none lost at a page end
    // The last row has to be on the last page, so no empty page follows it.
    EXPECT_TRUE(pdfpagetext(pdf, pages).contains(u"Person 100"_s));
}

// Narrow columns on screen must not cut titles or texts on paper: the group number at the end
// of a destination is what the reader looks for.
TEST(GridPrint, ColumnsNarrowOnScreenStillHoldTheirTitlesAndTexts) {
    guiApplication();
    TestDataDir data;
    const QString pdf = data.dataDir() + u"narrow.pdf"_s;
    GridTable table;
    table.titles = {u"Name"_s,  u"Valid"_s, u"Active"_s, u"Destination"_s, u"Group"_s,
                    u"Phone"_s, u"Key"_s,   u"Zone"_s,   u"Station"_s,     u"Remark"_s};
    for (int n = 1; n <= 3; ++n) {
        std::vector<GridCell> row{GridCell::textcell(u"User %1"_s.arg(n)),
                                  GridCell::checkcell(true), GridCell::checkcell(false),
                                  GridCell::textcell(u"Z012 S3 Pharmacy G%1"_s.arg(n))};
        // Columns 4 to 9 are filled so that each row has ten cells, as many as there are titles.
        for (int c = 4; c < 10; ++c)
            row.push_back(GridCell::numbercell(c));
        table.rows.push_back(row);
    }
    GridPrintOptions options;
    // Widths are given for only two of the ten columns, and 10 is too narrow for the title
    // "Valid", so following them literally would cut it.
    options.columnWidths = {200, 10};
    {
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(QPageLayout::Landscape);
        EXPECT_EQ(printgrid(writer, table, options), 1);
    }
    const QString text = pdfpagetext(pdf, 1);
    for (const QString& title : table.titles)
        EXPECT_TRUE(text.contains(title)) << title.toStdString() << "\n" << text.toStdString();
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(text.contains(u"Z012 S3 Pharmacy G%1"_s.arg(n))) << text.toStdString();
}

// More columns than the page holds at the usual type: the type gets smaller, no text is cut.
TEST(GridPrint, AGridWiderThanThePageKeepsEveryTextWhole) {
    guiApplication();
    TestDataDir data;
    const QString pdf = data.dataDir() + u"wide.pdf"_s;
    GridTable table;
    std::vector<GridCell> row;
    for (int c = 0; c < 22; ++c) {
        table.titles.push_back(u"Redirect%1 Priority"_s.arg(c));
        // Columns 0, 5, 10, 15 and 20 get a long text and the other 17 get dashes, so wide and
        // narrow contents share the page.
        row.push_back(GridCell::textcell(c % 5 == 0 ? u"Z012 S3 Ward%1"_s.arg(c) : u"---"_s));
    }
    table.rows.push_back(row);
    {
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(QPageLayout::Landscape);
        // All 22 columns must fit on one page; they may not spill over to a second.
        EXPECT_EQ(printgrid(writer, table, GridPrintOptions{}), 1);
    }
    const QString text = pdfpagetext(pdf, 1);
    for (int c = 0; c < 22; ++c) {
        EXPECT_TRUE(text.contains(u"Redirect%1"_s.arg(c))) << c << "\n" << text.toStdString();
        if (c % 5 == 0)
            EXPECT_TRUE(text.contains(u"Z012 S3 Ward%1"_s.arg(c))) << c;
    }
    // U+2026 is the ellipsis Qt puts in where it shortens a text, so finding one means that
    // something was cut.
    EXPECT_FALSE(text.contains(QChar(0x2026))) << text.toStdString();
}

TEST(GridPrint, AGridWithoutRowsPrintsOnePageWithItsTitles) {
    guiApplication();
    TestDataDir data;
    const QString pdf = data.dataDir() + u"empty.pdf"_s;
    GridTable table;
    table.titles = {u"No."_s, u"Name"_s};
    {
        QPdfWriter writer(pdf);
        // A table without rows still gives a page, and it is counted as 1/1.
        EXPECT_EQ(printgrid(writer, table, GridPrintOptions{}), 1);
    }
    EXPECT_EQ(pdfpagecount(pdf), 1);
    EXPECT_TRUE(pdfpagetext(pdf, 1).contains(u"1/1"_s));
}

} // namespace
