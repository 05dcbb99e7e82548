/*
 * Checks the three ways out of the users grid: tab-separated text, spreadsheet and printout. Each
 * test starts from a file of two users that SetUp() writes and loads into the grid, then exports
 * the grid and reads the result back. The text file is compared byte for byte, while the
 * spreadsheet and the PDF go through outside programs, so a mistake shared by a writer and a
 * reader of our own would not pass. The printout tests first change the grid, since its valid rows
 * decide the length.
 */
#include "apps/setuped/usersexport.h"

#include "tests/setuped/usersplant.h"
#include "tests/support/guiapplication.h"
#include "tests/support/outsidereaders.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace userscolumns;
using namespace outsidereaders;

namespace {

// Runs of spaces and line breaks become single spaces, so a phrase is found however the PDF lays
// out its text.
QString pagetext(const QString& pdf, int page) { return pdfpagetext(pdf, page).simplified(); }

class UsersExport : public UsersPlant {
  protected:
    // Drawing text into a PDF needs Qt's fonts, and these need a GUI application object.
    static void SetUpTestSuite() { guiApplication(); }
    void SetUp() override {
        UsersPlant::SetUp();
        // The quotes and the tab in the comment are there to force escaping in the text file. The
        // destination has 0xFC in its top byte and 12 below, which the grid shows as Z12.
        user anna = someone(0, static_cast<int32_t>(0xFC00000C), u"Anna \"Nan\" Novak");
        anna.access = 42;
        anna.comment = u"Ward 3\tnorth";
        anna.sendemail = 1;
        writeusers({anna, someone(1, 6699, u"Ben")});
        load();
    }
    // Returns the page count that print() reports, which the tests compare with the finished file.
    // The writer is local, so the PDF is complete once this returns.
    int printpdf(const QString& pdf) {
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(QPageLayout::Landscape);
        writer.setPageMargins(QMarginsF());
        // The widths the window gives its columns.
        std::vector<int> widths(count, 70);
        widths[RowNumber] = 50;
        widths[Valid] = 40;
        widths[Aktiv] = 35;
        widths[Name] = 250;
        return usersexport::print(writer, *grid, language, u"Klinikum Nord"_s, QDate(2026, 12, 24),
                                  widths);
    }
};

TEST_F(UsersExport, TheCsvFileHoldsTheTitlesAndEveryRowSeparatedByTabs) {
    const QString path = data.dataDir() + u"users.csv"_s;
    QString error;
    ASSERT_TRUE(usersexport::exportcsv(*grid, path, &error)) << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 1026); // titles, 1024 rows, nothing after the last CR LF
    // The file opens with the UTF-8 byte order mark. Splitting at the line feed leaves the
    // carriage return at the end of each line.
    EXPECT_EQ(lines[0], "\xEF\xBB\xBFNo.\tValid\tActive\tDestination\tName\tStation\tMZ\tMZ "
                        "Station\tMZ Stop\tMZ Stop Station\tRedirect if\tRedirect to\tDest. "
                        "Group\tDest. Speed\tDest. Priority\tAccess Code\tGroup\tReceive "
                        "Security\tPhone\tE-mail\tSend E-mail\tComment\tPager Number\tPager\r");
    // Quotes inside a field are doubled, and a field holding a quote or a tab is wrapped in
    // quotes, so the tab in the comment does not start a new column.
    EXPECT_EQ(lines[1], "1\t1\t1\tZ12\t\"Anna \"\"Nan\"\" Novak\"\t---\t---\t---\t---\t---\t---\t"
                        "---\t---\t---\t---\t0042\t---\t---\t\t\t1\t\"Ward 3\tnorth\"\t\t0\r");
    // 6699 is 0x1A2B, and such a plain destination is shown as its hex digits.
    EXPECT_EQ(lines[2], "2\t1\t1\t1A2B\tBen\t---\t---\t---\t---\t---\t---\t---\t---\t---\t---\t"
                        "---\t---\t---\t\t\t0\t\t\t0\r");
    // In a row without a user the four check columns still give 0, while the text columns are
    // empty rather than "---".
    EXPECT_EQ(lines[3], "3\t0\t0\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t0\t\t\t0\r");
    EXPECT_EQ(lines[1024], "1024\t0\t0\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t0\t\t\t0\r");
    EXPECT_TRUE(lines[1025].isEmpty());
}

TEST_F(UsersExport, TheSpreadsheetReadsBackInASpreadsheetReaderNoOneHereWrote) {
    const QString path = data.dataDir() + u"users.xlsx"_s;
    QString error;
    ASSERT_TRUE(usersexport::exportxlsx(*grid, path, &error)) << error.toStdString();
    const QString script = uR"(import json, sys, openpyxl
sheet = openpyxl.load_workbook(sys.argv[1]).active
rows = [list(row) for row in sheet.iter_rows(values_only=True)]
print(json.dumps({"title": sheet.title, "count": sheet.max_row, "rows": rows[:3]}))
)"_s;
    // Needs python3 with openpyxl on the machine. If the script prints no valid JSON, the object
    // is empty and the checks below fail instead of crashing.
    const QJsonObject sheet =
        QJsonDocument::fromJson(runtool(u"/usr/bin/python3"_s, {u"-c"_s, script, path})).object();
    EXPECT_EQ(sheet["title"].toString(), u"Users"_s);
    EXPECT_EQ(sheet["count"].toInt(), 1025);
    const QJsonArray rows = sheet["rows"].toArray();
    const QJsonArray titles = rows[0].toArray();
    ASSERT_EQ(titles.size(), count);
    EXPECT_EQ(titles[Name].toString(), u"Name"_s);
    EXPECT_EQ(titles[Pager].toString(), u"Pager"_s);
    const QJsonArray anna = rows[1].toArray();
    // QJsonValue does not convert between types: toInt() on a text gives 0 and toBool() on a
    // number gives false. So these checks also prove that the row number is stored as a number and
    // the check mark as a boolean.
    EXPECT_EQ(anna[RowNumber].toInt(), 1);
    EXPECT_EQ(anna[Valid].toBool(), true);
    EXPECT_EQ(anna[Dest].toString(), u"Z12"_s);
    EXPECT_EQ(anna[Name].toString(), u"Anna \"Nan\" Novak"_s);
    EXPECT_EQ(anna[Access].toString(), u"0042"_s); // as shown, leading zeros kept
    EXPECT_EQ(anna[Comment].toString(), u"Ward 3\tnorth"_s);
    EXPECT_EQ(anna[SendEmail].toBool(), true);
    EXPECT_EQ(anna[Pager].toBool(), false);
    EXPECT_TRUE(anna[Phone].isNull()); // an empty cell
    EXPECT_EQ(rows[2].toArray()[Dest].toString(), u"1A2B"_s);
}

TEST_F(UsersExport, ThePrintoutEndsWithTheLastValidRowAndRepeatsTheTitlesOnEveryPage) {
    // Together with the two users of SetUp() this fills rows 1 to 60, enough for more than one
    // page.
    for (int n = 2; n < 60; ++n)
        grid->edittext(n, Name, u"Person %1"_s.arg(n + 1));
    grid->edittext(62, Name, u"Last one"_s); // rows 61 and 62 stay empty
    const QString pdf = QStringLiteral(SCREENSHOT_FOLDER "/users.pdf");
    QDir().mkpath(QStringLiteral(SCREENSHOT_FOLDER));
    const int pages = printpdf(pdf);
    ASSERT_GT(pages, 1);
    EXPECT_EQ(pdfpagecount(pdf), pages);
    EXPECT_TRUE(pdfinfo(pdf).contains(u"842 x 595"_s)); // landscape
    for (int page = 1; page <= pages; ++page) {
        const QString text = pagetext(pdf, page);
        EXPECT_TRUE(text.contains(u"System Users Klinikum Nord"_s)) << page;
        EXPECT_TRUE(text.contains(u"24/12/2026"_s)) << page;
        EXPECT_TRUE(text.contains(u"Destination"_s)) << page;
        EXPECT_TRUE(text.contains(u"%1/%2"_s.arg(page).arg(pages))) << page;
    }
    const QString last = pagetext(pdf, pages);
    EXPECT_TRUE(last.contains(u"Last one"_s));
    // Index 62 is row number 63. The spaces around the number keep it from matching inside a
    // longer one.
    EXPECT_TRUE(last.contains(u" 63 "_s));
    EXPECT_FALSE(last.contains(u" 64 "_s));
    EXPECT_TRUE(pagetext(pdf, 1).contains(u"Anna \"Nan\" Novak"_s));
}

TEST_F(UsersExport, WithoutAValidRowThePrintoutIsTheTitlesAlone) {
    // Unchecking Valid empties the row's key cells, so neither user is left to print.
    grid->clickcheck(0, Valid, false);
    grid->clickcheck(1, Valid, false);
    const QString pdf = data.dataDir() + u"empty.pdf"_s;
    EXPECT_EQ(printpdf(pdf), 1);
    const QString text = pagetext(pdf, 1);
    EXPECT_TRUE(text.contains(u"Destination"_s));
    EXPECT_TRUE(text.contains(u"1/1"_s));
    EXPECT_FALSE(text.contains(u"Anna"_s));
}

} // namespace
