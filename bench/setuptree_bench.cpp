// The setup editor's Load and Save of the fullest tree it holds (1,024 nodes: 9 central controls
// with a zone and a device chain each) in a setup file that also holds 1,024 users, about
// 200,000 lines; each beside a plain read, or a plain read and atomic write, of the same file in
// the same run.
#include "apps/setuped/devicetree.h"
#include "apps/setuped/setuptreefile.h"
#include "bench/sidebyside.h"
#include "shared/link/setupuserrecord.h"
#include "shared/link/systemsetupfile.h"
#include "shared/services/language.h"
#include "tests/setuped/fullplant.h"
#include "tests/setuped/scripteddialogs.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

struct TreeFixture {
    QTemporaryDir dir;
    QString folder;
    QString path;
    ScriptedDialogs dialogs;
    DeviceTree tree{dialogs, TLanguage::instance()};
    int64_t lines = 0;

    TreeFixture() {
        if (!dir.isValid())
            throw std::runtime_error("no temporary folder");
        folder = dir.path() + u'/';
        path = SystemSetupFile::path(folder);
        SystemSetupFile::edit(folder, [](IniDocument& setup) {
            for (int n = 0; n < userCount; ++n) {
                user u = setupfile::defaultuser(static_cast<uint16_t>(n));
                u.valid = true;
                u.dest = 0x1000 + n;
                u.name = QStringLiteral("Abteilung %1").arg(n).toStdU16String();
                setupfile::writeuser(setup, u);
            }
        });
        fullplant::load(tree);
        if (!file().save(tree))
            throw std::runtime_error(dialogs.errors.join(u'\n').toStdString());
        lines = plainRead();
    }

    SetupTreeFile file() { return SetupTreeFile(folder, dialogs, TLanguage::instance()); }

    int64_t plainRead() const {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            return -1;
        return in.readAll().count('\n');
    }

    // The least a save of the whole file needs: read it, write it whole beside, rename it over.
    int64_t plainReadWrite() const {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray bytes = in.readAll();
        in.close();
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
            return -1;
        return bytes.count('\n');
    }
};

TreeFixture& fixture() {
    static TreeFixture f;
    return f;
}

void BM_LoadTree(benchmark::State& state) {
    TreeFixture& f = fixture();
    runSideBySide(
        state, "lines", "plain_read", f.lines, [&] { return f.plainRead(); },
        [&] {
            f.tree.beginload();
            const bool loaded = f.file().load(f.tree);
            return loaded && f.tree.nodecount() == slotCount ? f.lines : 0;
        });
    state.counters["file_lines"] = static_cast<double>(f.lines);
}

void BM_SaveTree(benchmark::State& state) {
    TreeFixture& f = fixture();
    runSideBySide(
        state, "lines", "plain_read_write", f.lines, [&] { return f.plainReadWrite(); },
        [&] { return f.file().save(f.tree) ? f.lines : 0; });
    state.counters["file_lines"] = static_cast<double>(f.lines);
}

} // namespace

BENCHMARK(BM_LoadTree)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveTree)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
