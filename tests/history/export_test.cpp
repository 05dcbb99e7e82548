/*
 * Checks the export of the transport history to a CSV file and to a spreadsheet. A test fills the
 * HistoryBuilder, writes it to the data folder and starts an export, which then works in steps
 * until step() returns true. The CSV export writes its file as it goes, so an abort leaves lines
 * behind. The spreadsheet export first gathers its rows and writes them in save(). The filter
 * belongs to the fixture and stays off unless lastN switches it on.
 */
#include "apps/history/exportcsv.h"
#include "apps/history/exportrows.h"
#include "apps/history/exportxlsx.h"
#include "platform/zvpath.h"
#include "tests/history/historyfixture.h"
#include "tests/support/testdatadir.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

class Export : public testing::Test {
  protected:
    void SetUp() override { loadProgramLanguage(); }
    QString path() const { return zvpath::join(dir.dataDir(), QStringLiteral("JobHist20.zvw")); }
    QString csvPath() const { return zvpath::join(dir.root(), QStringLiteral("out.csv")); }
    void plain(int count) {
        for (int k = 1; k <= count; ++k)
            history.add(arrived(static_cast<uint32_t>(k)));
        history.write(path());
    }
    // The number of records travels in the ownoffset field of the filter's template.
    void lastN(int n) {
        histfilterrecord f{};
        f.active = 1;
        f.templ.ownoffset = static_cast<uint32_t>(n);
        filter.setrecord(f);
        filter.setactive(true);
    }
    // The CSV file's lines without the byte order mark, each without its CR LF.
    QStringList csvLines(const QString& file) const {
        const QByteArray bytes = fileContent(file);
        EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
        // The text ends with CR LF, so the split leaves an empty piece at the end. Line breaks
        // inside quoted fields would be split too; the test for those compares bytes instead.
        lines.removeLast();
        return lines;
    }
    // A small stepRecords forces several steps on a short history. The result is the title line
    // followed by the data lines.
    QStringList exportCsv(const ExportParams& params = {}, int stepRecords = 5002) {
        CsvExport csv(filter, ExportScanOptions{.stepRecords = stepRecords});
        EXPECT_TRUE(csv.start(path(), csvPath(), params, RowContext{}, exporttitles()));
        while (!csv.step()) {
        }
        EXPECT_FALSE(csv.failed()) << csv.error().toStdString();
        return csvLines(csvPath());
    }
    // The TANs (column 2) of the data lines.
    static QStringList tans(const QStringList& lines) {
        QStringList out;
        for (qsizetype i = 1; i < lines.size(); ++i)
            out << lines[i].split(u';')[2];
        return out;
    }

    TestDataDir dir;
    HistoryBuilder history;
    HistFilter filter{dir.dataDir()};
};

TEST_F(Export, CsvOfASmallFilteredHistoryStartsNRecordsBeforeTheEnd) {
    plain(5);
    lastN(2);
    const QStringList lines = exportCsv();
    const QByteArray bytes = fileContent(csvPath());
    QFile shown(zvpath::join(QStringLiteral(SCREENSHOT_FOLDER), QStringLiteral("export.csv")));
    QDir().mkpath(QStringLiteral(SCREENSHOT_FOLDER));
    // The copy is for looking at; when it cannot be opened the test goes on without it.
    if (shown.open(QIODevice::WriteOnly))
        shown.write(bytes);
    std::cout << "CSV bytes:\n" << bytes.toStdString() << '\n';
    // N records before the last one, as the grid's filter index takes them.
    ASSERT_EQ(lines.size(), 4);
    // The title line and three records: two before the last one, and the last one itself.
    EXPECT_EQ(lines[0], exporttitles().join(u';'));
    EXPECT_EQ(lines[0].count(u';'), exportColumnCount - 1);
    EXPECT_EQ(tans(lines), (QStringList{QStringLiteral("00000003"), QStringLiteral("00000004"),
                                        QStringLiteral("00000005")}));
    // Record numbers follow the offsets: the record at 3 × 108 is number 4.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("4;")));
    EXPECT_EQ(lines[1].split(u';').size(), exportColumnCount);
}

TEST_F(Export, FilterOffExportsFromTheFirstRecordAcrossStepsAndNeverRecordZero) {
    plain(12);
    // Twelve transports in steps of five need at least three steps, so a title written per step
    // would show.
    const QStringList lines = exportCsv({}, 5);
    ASSERT_EQ(lines.size(), 13);
    EXPECT_EQ(tans(lines).first(), QStringLiteral("00000001"));
    EXPECT_EQ(tans(lines).last(), QStringLiteral("0000000C"));
    // One title line only: the zero record at offset 0 is no transport.
    EXPECT_EQ(lines.filter(exporttitles().join(u';')).size(), 1);
}

TEST_F(Export, FieldsWithTheDelimiterQuotesOrLineBreaksAreQuotedAndTextIsUtf8) {
    plain(1);
    QStringList titles = exporttitles();
    titles[0] = QStringLiteral("Zürich; \"Süd\"");
    titles[1] = QStringLiteral("two\r\nlines");
    CsvExport csv(filter);
    ASSERT_TRUE(csv.start(path(), csvPath(), {}, RowContext{}, titles));
    while (!csv.step()) {
    }
    const QByteArray bytes = fileContent(csvPath());
    // The literal is split before the d because \xBC would otherwise take it in as another hex
    // digit. Quotes inside the field are doubled, and the delimiter alone is reason enough to
    // quote it.
    EXPECT_TRUE(bytes.mid(3).startsWith("\"Z\xC3\xBCrich; \"\"S\xC3\xBC"
                                        "d\"\"\";\"two\r\nlines\";"));
}

TEST_F(Export, FinishedTransportSentAgainGoesOutOnlyInItsLastRecordUnlessExtractAll) {
    transport first = arrived(7, 45000.1);
    transport second = arrived(7, 45000.2);
    history.add(first);
    history.add(arrived(8, 45000.15));
    history.add(second);
    // Both records of TAN 7 carry the closed flag and nothing else, so the link to a later leg
    // decides whether the first goes out.
    for (size_t k : {0u, 2u})
        history.records()[k].flags = transportFlagClosed;
    history.chain({0, 2});
    history.write(path());

    QStringList lines = exportCsv();
    EXPECT_EQ(tans(lines), (QStringList{QStringLiteral("00000008"), QStringLiteral("00000007")}));
    // The chain count of the exported leg is the number of records of its TAN.
    EXPECT_EQ(lines[2].split(u';')[3], QStringLiteral("2"));

    // Three lines, as the first leg now goes out too. The TAN filter below gives the same three:
    // it lifts the rule of the last record for TAN 7 but does not hold back TAN 8.
    EXPECT_EQ(tans(exportCsv({.extractall = true})).size(), 3);
    // The TAN filter of a right-clicked row passes every record of that TAN.
    EXPECT_EQ(tans(exportCsv({.tanfilter = 7})),
              (QStringList{QStringLiteral("00000007"), QStringLiteral("00000008"),
                           QStringLiteral("00000007")}));
}

TEST_F(Export, ArrivedRecordAlwaysGoesOutAndABrokenNextLinkKeepsTheRecord) {
    history.add(arrived(9, 45000.1));
    transport closed = arrived(10, 45000.2);
    closed.flags = transportFlagClosed;
    closed.nextlink = 50 * sizeof(transport); // beyond the end of the file
    history.add(closed);
    // Only record 0 is named here, so the link set by hand above stays in the second record.
    history.chain({0});
    history.write(path());
    CsvExport csv(filter);
    ASSERT_TRUE(csv.start(path(), csvPath(), {}, RowContext{}, exporttitles()));
    while (!csv.step()) {
    }
    EXPECT_EQ(tans(csvLines(csvPath())),
              (QStringList{QStringLiteral("00000009"), QStringLiteral("0000000A")}));
    // Cut once by the classification and once by the chain count.
    EXPECT_EQ(csv.scan().cutchains(), 2u);
}

TEST_F(Export, UnwritableFileStopsWithAMessageAndNoSteps) {
    plain(3);
    CsvExport csv(filter);
    // The folder "missing" does not exist and the export does not create it.
    const QString folder = zvpath::join(dir.root(), QStringLiteral("missing/out.csv"));
    EXPECT_FALSE(csv.start(path(), folder, {}, RowContext{}, exporttitles()));
    EXPECT_TRUE(csv.failed());
    EXPECT_TRUE(csv.error().contains(QStringLiteral("out.csv")));
    // After a failed start step() reports the end at once, so a loop that waits for it stops.
    EXPECT_TRUE(csv.step());
    EXPECT_FALSE(QFile::exists(folder));
}

TEST_F(Export, FullDiskEndsTheExportAsFailed) {
    // On Linux, each write to /dev/full fails as if the disk had no space left.
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full";
    plain(3000);
    CsvExport csv(filter);
    bool started = csv.start(path(), QStringLiteral("/dev/full"), {}, RowContext{}, exporttitles());
    // The failure may show in start or in a later step; either way failed() must tell of it.
    while (started && !csv.step()) {
    }
    EXPECT_TRUE(csv.failed());
}

TEST_F(Export, AbortKeepsTheLinesWrittenSoFar) {
    plain(20);
    CsvExport csv(filter, ExportScanOptions{.stepRecords = 5});
    ASSERT_TRUE(csv.start(path(), csvPath(), {}, RowContext{}, exporttitles()));
    EXPECT_FALSE(csv.step());
    csv.abort();
    EXPECT_TRUE(csv.step());
    // The titles and the five records of the single step.
    EXPECT_EQ(csvLines(csvPath()).size(), 6);
    EXPECT_FALSE(csv.failed());
}

TEST_F(Export, RecordsAppendedDuringAnExportWaitForTheNextOne) {
    plain(20);
    // The size before the new records are added, so that mid(written) below is records 21 to 30
    // alone.
    const qsizetype written = history.bytes().size();
    for (uint32_t k = 21; k <= 30; ++k)
        history.add(arrived(k));
    // Steps that do not end where the history ends, so that the last one reaches past it.
    CsvExport csv(filter, ExportScanOptions{.stepRecords = 7});
    ASSERT_TRUE(csv.start(path(), csvPath(), {}, RowContext{}, exporttitles()));
    // The first step must come before the append: the export has then fixed its end at 20 records.
    // Its third step covers 15 to 21 and would take in record 21 if the end moved along.
    EXPECT_FALSE(csv.step());
    appendBytes(path(), history.bytes().mid(written));
    while (!csv.step()) {
    }
    EXPECT_EQ(csvLines(csvPath()).size(), 21);
    EXPECT_EQ(exportCsv({}, 7).size(), 31);
}

// Nothing was written to path(), yet the export starts and ends without failing.
TEST_F(Export, MissingHistoryGivesTheMarkAndTheTitlesOnly) { EXPECT_EQ(exportCsv().size(), 1); }

TEST_F(Export, SpreadsheetStopsAfter65534TransportsAndReadsBackWithOpenpyxl) {
    // Three more than the sheet takes, so that the limit is passed and truncated() is set.
    plain(XlsxExport::maxTransports + 3);
    XlsxExport xlsx(filter);
    xlsx.start(path(), {}, RowContext{});
    int steps = 0;
    while (!xlsx.step())
        ++steps;
    EXPECT_GT(steps, 10);
    EXPECT_TRUE(xlsx.truncated());
    ASSERT_EQ(xlsx.list().rows.size(), static_cast<size_t>(XlsxExport::maxTransports));
    const QString file = zvpath::join(dir.root(), QStringLiteral("out.xlsx"));
    QString error;
    ASSERT_TRUE(xlsx.save(file, exporttitles(), &error)) << error.toStdString();
    // save() gives up the rows, so their number has to be checked before it.
    EXPECT_TRUE(xlsx.list().rows.empty());

    QProcess python;
    // Prints the number of rows, the first cell of row 0, a title from row 1, and the TANs of the
    // first and last transport. Without python3 or openpyxl the test fails; it is not skipped.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import openpyxl,sys\n"
                                 "ws=openpyxl.load_workbook(sys.argv[1],read_only=True).active\n"
                                 "rows=list(ws.iter_rows(values_only=True))\n"
                                 "print(len(rows)); print(rows[0][0]); print(rows[1][1]);"
                                 "print(rows[2][2]); print(rows[-1][2])"),
                  file});
    ASSERT_TRUE(python.waitForFinished(120000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QStringList out = QString::fromUtf8(python.readAllStandardOutput()).split(u'\n');
    // The output ends with a line break, so the split gives an empty piece after the five values.
    ASSERT_GE(out.size(), 5);
    // The empty row, the titles and 65534 transports. The last TAN is 65534 too, or 0xFFFE, as the
    // TANs count from 1.
    EXPECT_EQ(out[0], QStringLiteral("65536"));
    EXPECT_EQ(out[1], QStringLiteral("None")); // row 0 stays empty
    EXPECT_EQ(out[2], exporttitles()[1]);
    EXPECT_EQ(out[3], QStringLiteral("00000001"));
    EXPECT_EQ(out[4], QStringLiteral("0000FFFE"));
}

TEST_F(Export, SpreadsheetThatCannotBeWrittenFailsWithItsReason) {
    plain(2);
    XlsxExport xlsx(filter);
    xlsx.start(path(), {}, RowContext{});
    while (!xlsx.step()) {
    }
    QString error;
    // The folders no/such are missing, which comes to light in save(), not while the rows are
    // gathered.
    EXPECT_FALSE(xlsx.save(zvpath::join(dir.root(), QStringLiteral("no/such/x.xlsx")),
                           exporttitles(), &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
