// The main program's plant side on its own, for the tests that run it as a process: takes the
// settings of the PC (PUBLIC names the local data directory) and runs PlantSide until SIGTERM or
// SIGINT, then stops it in order. Options shorten its timers:
//   --scan-interval-ms N   the scanners' owner (5000)
//   --event-interval-ms N  the event processing (200)
//   --ready FILE           written once the plant side runs
#include "apps/main/plantside.h"
#include "shared/link/zvsettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <cstdio>

namespace {

std::atomic<bool> endWanted{false};

void askToEnd(int) { endWanted = true; }

int option(const QStringList& args, const QString& name, int fallback) {
    const qsizetype i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args[i + 1].toInt() : fallback;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    std::signal(SIGTERM, askToEnd);
    std::signal(SIGINT, askToEnd);

    TSettings settings;
    settings.initdirs();
    const properties props = settings.getproperties();

    PlantSideOptions options;
    options.scanInterval = std::chrono::milliseconds(
        option(args, QStringLiteral("--scan-interval-ms"), int(options.scanInterval.count())));
    options.eventScan.interval = std::chrono::milliseconds(option(
        args, QStringLiteral("--event-interval-ms"), int(options.eventScan.interval.count())));
    PlantSide side({}, options);
    if (!side.start(props)) {
        std::fprintf(stderr, "the plant side did not start\n");
        return 1;
    }
    const qsizetype ready = args.indexOf(QStringLiteral("--ready"));
    if (ready >= 0 && ready + 1 < args.size()) {
        QFile file(args[ready + 1]);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
    }

    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &app, [&app] {
        if (endWanted)
            app.quit();
    });
    watch.start(20);
    app.exec();
    side.stop();
    return 0;
}
