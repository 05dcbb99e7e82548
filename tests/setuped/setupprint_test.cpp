#include "apps/setuped/ui/setupprintform.h"

#include "apps/setuped/ui/deved.h"

#include "platform/zvpath.h"
#include "shared/services/zv20fkts.h"
#include "tests/setuped/printplant.h"
#include "tests/setuped/scripteddialogs.h"
#include "tests/setuped/treefixture.h"
#include "tests/support/capturedwarnings.h"
#include "tests/support/guiapplication.h"
#include "tests/support/testdatadir.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString headline = u"Klinikum Nord"_s;

QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        throw std::runtime_error((program + u" failed"_s).toStdString());
    return QString::fromUtf8(process.readAllStandardOutput());
}

int pagecount(const QString& pdf) {
    const QRegularExpressionMatch match =
        QRegularExpression(u"Pages:\\s+(\\d+)"_s).match(run(u"pdfinfo"_s, {pdf}));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The text of one page with every run of blanks made one blank, line by line.
QStringList pagelines(const QString& pdf, int page) {
    const QString text = run(u"pdftotext"_s, {u"-layout"_s, u"-f"_s, QString::number(page), u"-l"_s,
                                              QString::number(page), pdf, u"-"_s});
    QStringList lines;
    // Compatibility forms undo the ligatures ("ff") that the PDF's text carries.
    for (const QString& line : text.normalized(QString::NormalizationForm_KC).split(u'\n'))
        if (!line.simplified().isEmpty())
            lines << line.simplified();
    return lines;
}

QString pagetext(const QString& pdf, int page) { return pagelines(pdf, page).join(u'\n'); }

// How often a text stands on a page, blanks made single.
int count(const QString& page, const QString& text) { return page.count(text.simplified()); }

class SetupPrintout : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { guiApplication(); }

    QString t(int number) const { return testLanguage().gettext(number); }
    QString pdf() const { return zvpath::join(data.root(), u"setup.pdf"_s); }
    int print() {
        QString error;
        const int pages = TSetupPrint(testLanguage(), nullptr)
                              .printtopdf(pdf(), data.dataDir(), headline, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return pages;
    }

    TestDataDir data;
};

// Three central controls with a zone each; in zone 1 a station on the zone head, a two-way
// diverter, a station behind it and a buffer station above the blower; in zone 2 the two special
// stations and three more diverters.
printplant::Plant smallPlant() {
    using namespace printplant;
    Plant plant;
    plant.add(cc(1));
    zvZone zone1 = zone(1, 1);
    zone1.blowerdev = 7;
    zone1.lumpdest = 0x1234;
    plant.add(zone1);
    zvdevice s3 = device(1, 1, 3, 20);
    s3.dist = 125;
    plant.add(s3);
    zvdevice w3 = device(1, 1, 0x83, 12);
    w3.devbefore = 3;
    plant.add(w3);
    zvdevice s5 = device(1, 1, 5, 22);
    s5.devbefore = 0x83;
    plant.add(s5);
    zvdevice s10 = device(1, 1, 10, 39);
    s10.oben = 1;
    plant.add(s10);
    plant.add(cc(2));
    zvZone zone2 = zone(2, 2);
    zone2.blowerdev = 255;
    plant.add(zone2);
    plant.add(device(2, 2, 6, 39));
    plant.add(device(2, 2, 7, 35));
    plant.add(device(2, 2, 0x81, 10));
    plant.add(device(2, 2, 0x82, 10));
    plant.add(device(2, 2, 0x84, 10));
    plant.add(cc(3));
    plant.add(zone(3, 3));
    return plant;
}

// The display name of a node of the small plant, as its block title shows it.
QString nodename(uint8_t cc, uint8_t zone, uint8_t address, uint8_t typ, uint8_t oben = 0) {
    zvdevice node = printplant::device(cc, zone, address, typ);
    node.oben = oben;
    return TZV20Fkts::devstring(node);
}

} // namespace

TEST_F(SetupPrintout, SmallPlantPutsEachBlockOnItsPage) {
    smallPlant().save(data.dataDir());
    EXPECT_EQ(print(), 11);
    ASSERT_EQ(pagecount(pdf()), 11);

    const auto ccTitle = [this](int n) { return t(321) + u"  "_s + QString::number(n); };
    const QString page1 = pagetext(pdf(), 1);
    EXPECT_TRUE(pagelines(pdf(), 1).front().startsWith(t(303) + u": "_s + headline + u" "_s));
    EXPECT_EQ(count(page1, ccTitle(1)), 1);
    EXPECT_EQ(count(page1, ccTitle(2)), 1);
    EXPECT_EQ(count(page1, ccTitle(3)), 0);
    EXPECT_EQ(count(pagetext(pdf(), 2), ccTitle(3)), 1);

    // The zones start a page of their own, two to a page.
    const QString page3 = pagetext(pdf(), 3);
    EXPECT_EQ(count(page3, t(322) + u" 1"_s), 1);
    EXPECT_EQ(count(page3, t(322) + u" 2"_s), 1);
    EXPECT_EQ(count(page3, t(501) + u" A7"_s), 1);
    EXPECT_EQ(count(page3, t(501) + u" ---"_s), 1);
    EXPECT_EQ(count(page3, t(385) + u" 1234"_s), 1);
    EXPECT_EQ(count(pagetext(pdf(), 4), t(322) + u" 3"_s), 1);

    // A page per station, in index order.
    const QString page5 = pagetext(pdf(), 5);
    EXPECT_EQ(count(page5, t(323) + u" Z1 S3"_s), 1);
    EXPECT_EQ(count(page5, t(516) + u" root"_s), 1);
    EXPECT_EQ(count(page5, t(518) + u" 12"_s), 1);
    EXPECT_EQ(count(pagetext(pdf(), 6), t(516) + u" Z1 W3"_s), 1);
    const QString page7 = pagetext(pdf(), 7);
    EXPECT_EQ(count(page7, t(323) + u" "_s + nodename(1, 1, 10, 39, 1)), 1);
    EXPECT_EQ(count(page7, t(565) + u"0"_s), 1);
    // Above the blower the buffer station is a station of its own: the full page.
    EXPECT_EQ(count(page7, t(522)), 1);
    EXPECT_EQ(count(page7, t(566)), 0);

    // The special stations: the compact buffer station fills more than half a page, so the next
    // one starts a page.
    const QString page8 = pagetext(pdf(), 8);
    EXPECT_EQ(count(page8, t(323) + u" "_s + nodename(2, 2, 6, 39)), 1);
    EXPECT_EQ(count(page8, t(566)), 1);
    EXPECT_EQ(count(page8, t(522)), 0);
    EXPECT_EQ(count(pagetext(pdf(), 9), t(323) + u" "_s + nodename(2, 2, 7, 35)), 1);

    // Three diverters to a page.
    const QString page10 = pagetext(pdf(), 10);
    EXPECT_EQ(count(page10, t(570)), 3);
    EXPECT_EQ(count(page10, t(323) + u" Z1 W3"_s), 1);
    EXPECT_EQ(count(pagetext(pdf(), 11), t(323) + u" Z2 W4"_s), 1);
}

TEST_F(SetupPrintout, EveryPageCarriesItsNumberAtTheBottom) {
    smallPlant().save(data.dataDir());
    ASSERT_EQ(print(), 11);
    for (int page = 1; page <= 11; ++page)
        EXPECT_EQ(pagelines(pdf(), page).back(), QString::number(page)) << page;
}

TEST_F(SetupPrintout, MissingSetupFilePrintsTheTitleAndEmptySectionPages) {
    EXPECT_EQ(print(), 4);
    EXPECT_TRUE(pagelines(pdf(), 1).front().startsWith(t(303) + u": "_s + headline));
    EXPECT_EQ(pagelines(pdf(), 2), QStringList{u"2"_s});
    EXPECT_EQ(pagelines(pdf(), 4), QStringList{u"4"_s});
}

TEST_F(SetupPrintout, UnreachableDataFolderPrintsNothingAndSaysWhy) {
    QString error;
    const QString missing = zvpath::join(data.root(), u"gone/"_s);
    EXPECT_EQ(TSetupPrint(testLanguage(), nullptr).printtopdf(pdf(), missing, headline, &error), 0);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(pdf()));
}

TEST_F(SetupPrintout, ABlockThatWouldPassTheBottomStartsANewPage) {
    // On an A5 sheet the grid's lines are taller: two zone blocks no longer fit on one page.
    printplant::Plant plant;
    plant.add(printplant::zone(1, 1));
    plant.add(printplant::zone(1, 2));
    plant.save(data.dataDir());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf());
    printer.setPageSize(QPageSize(QPageSize::A5));
    printer.setFullPage(true);
    EXPECT_EQ(TSetupPrint(testLanguage(), nullptr).printto(printer, data.dataDir(), headline), 5);
    EXPECT_EQ(count(pagetext(pdf(), 2), t(322) + u" 1"_s), 1);
    const QString page3 = pagetext(pdf(), 3);
    EXPECT_EQ(count(page3, t(322) + u" 2"_s), 1);
    // Every row of the moved block is there, its last one included.
    EXPECT_EQ(count(page3, t(515)), 1);
}

TEST_F(SetupPrintout, ABlockLongerThanAPageIsCutAndSaysSo) {
    // A full station page takes 49 lines, more than an A5 sheet holds.
    printplant::Plant plant;
    plant.add(printplant::device(1, 1, 3, 20));
    plant.save(data.dataDir());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf());
    printer.setPageSize(QPageSize(QPageSize::A5));
    printer.setFullPage(true);
    const CapturedWarnings warnings("zelva.setuped");
    EXPECT_EQ(TSetupPrint(testLanguage(), nullptr).printto(printer, data.dataDir(), headline), 5);
    ASSERT_EQ(warnings.messages().size(), 1);
    EXPECT_TRUE(warnings.messages().front().contains(u"49 lines"_s));
    EXPECT_EQ(count(pagetext(pdf(), 3), t(323)), 1);
}

TEST_F(SetupPrintout, TwoCentralControlsAndTwoZonesToAPageWhereMoreWouldFit) {
    // On an A3 sheet the grid's lines are shorter: three blocks would fit on a page.
    printplant::Plant plant;
    for (uint8_t n = 1; n <= 3; ++n) {
        plant.add(printplant::cc(n));
        plant.add(printplant::zone(n, n));
    }
    plant.save(data.dataDir());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf());
    printer.setPageSize(QPageSize(QPageSize::A3));
    printer.setFullPage(true);
    EXPECT_EQ(TSetupPrint(testLanguage(), nullptr).printto(printer, data.dataDir(), headline), 6);
    EXPECT_EQ(count(pagetext(pdf(), 1), t(321)), 2);
    EXPECT_EQ(count(pagetext(pdf(), 2), t(321)), 1);
    EXPECT_EQ(count(pagetext(pdf(), 3), t(322)), 2);
    EXPECT_EQ(count(pagetext(pdf(), 4), t(322)), 1);
}

TEST_F(SetupPrintout, RenderedPagesForLooking) {
    smallPlant().save(data.dataDir());
    ASSERT_EQ(print(), 11);
    QDir().mkpath(QStringLiteral(SCREENSHOT_FOLDER));
    for (int page : {1, 3, 5, 8, 10}) {
        const QString prefix = QStringLiteral(SCREENSHOT_FOLDER "/setupprint_page%1").arg(page);
        run(u"pdftoppm"_s, {u"-png"_s, u"-r"_s, u"60"_s, u"-singlefile"_s, u"-f"_s,
                            QString::number(page), u"-l"_s, QString::number(page), pdf(), prefix});
        EXPECT_TRUE(QFile::exists(prefix + u".png"_s));
    }
}

namespace {

// Rejects the print dialog once it shows, after saving its picture; true once it was seen.
void rejectPrintDialog(bool& shown) {
    QTimer::singleShot(200, [&shown] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog)
            return;
        shown = true;
        QDir().mkpath(QStringLiteral(SCREENSHOT_FOLDER));
        dialog->grab().save(QStringLiteral(SCREENSHOT_FOLDER "/setupprint_dialog.png"));
        qobject_cast<QDialog*>(dialog)->reject();
    });
}

} // namespace

TEST_F(SetupPrintout, TheTreeWindowsPrintMenuOpensThePrintDialog) {
    TLanguage language;
    language.setlangdir(QStringLiteral(ZELVA_PROGRAM_FOLDER));
    language.loadlanguage(0);
    ScriptedDialogs dialogs;
    TDevEd window(language, &dialogs);
    window.setsettings(data.dataDir(), headline);
    ASSERT_TRUE(window.Print1->isEnabled());
    bool shown = false;
    rejectPrintDialog(shown);
    window.Print1->trigger();
    EXPECT_TRUE(shown);
}

TEST_F(SetupPrintout, CancelledPrintDialogPrintsNothing) {
    smallPlant().save(data.dataDir());
    const QString defaultPdf =
        zvpath::join(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                     u"ZV2XSystemSetup.pdf"_s);
    const bool existed = QFile::exists(defaultPdf);
    bool shown = false;
    rejectPrintDialog(shown);
    TSetupPrint(testLanguage(), nullptr).PrintSetup(data.dataDir(), headline);
    EXPECT_TRUE(shown);
    EXPECT_EQ(QFile::exists(defaultPdf), existed);
}
