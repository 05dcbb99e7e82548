// The setup printout of the fullest plant the editor holds (9 central controls with a zone each
// and 1,005 stations: 1,017 pages) to a PDF file, beside writing a PDF file of as many empty
// pages in the same run. Goal: the whole printout in under 10 s.
#include "apps/setuped/devicetree.h"
#include "apps/setuped/setuptreefile.h"
#include "apps/setuped/ui/setupprintform.h"
#include "bench/benchmarkmain.h"
#include "bench/sidebyside.h"
#include "shared/services/language.h"
#include "tests/setuped/fullplant.h"
#include "tests/setuped/scripteddialogs.h"

#include <QApplication>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

void choosepdf(QPrinter& printer, const QString& path) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setFullPage(true);
}

struct PlantFixture {
    QTemporaryDir dir;
    QString folder;
    int64_t pages = 0;

    PlantFixture() {
        if (!dir.isValid())
            throw std::runtime_error("no temporary folder");
        folder = dir.path() + u'/';
        ScriptedDialogs dialogs;
        DeviceTree tree(dialogs, TLanguage::instance());
        fullplant::load(tree);
        if (!SetupTreeFile(folder, dialogs, TLanguage::instance()).save(tree))
            throw std::runtime_error(dialogs.errors.join(u'\n').toStdString());
        pages = printout();
    }

    int64_t printout() const {
        return TSetupPrint(TLanguage::instance(), nullptr)
            .printtopdf(folder + QStringLiteral("setup.pdf"), folder, QStringLiteral("Benchmark"));
    }

    // The least a printout of that many pages costs: a painter on the same kind of PDF file
    // turning its pages.
    int64_t emptypages() const {
        QPrinter printer(QPrinter::HighResolution);
        choosepdf(printer, folder + QStringLiteral("empty.pdf"));
        QPainter painter(&printer);
        for (int64_t page = 1; page < pages; ++page)
            printer.newPage();
        painter.end();
        return pages;
    }
};

void BM_SetupPrintout(benchmark::State& state) {
    static PlantFixture plant;
    runSideBySide(
        state, "pages", "empty_pdf", plant.pages, [] { return plant.emptypages(); },
        [] { return plant.printout(); });
    state.counters["pages"] = static_cast<double>(plant.pages);
}
BENCHMARK(BM_SetupPrintout)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The printout's labels as the plant staff read them, so every line has its real width.
    TLanguage::instance().setlangdir(QStringLiteral(ZELVA_PROGRAM_FOLDER));
    TLanguage::instance().loadlanguage(0);
    return runBenchmarks(argc, argv);
}
