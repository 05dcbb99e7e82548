#include "apps/gateway/gatewayprogram.h"
#include "apps/gateway/terminationsignals.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    GatewayProgram program;
    TerminationSignals stopSignals;
    QObject::connect(&stopSignals, &TerminationSignals::terminationRequested, &program,
                     [&program](int) { program.end(); });
    QObject::connect(&program, &GatewayProgram::finished, &app, &QCoreApplication::exit,
                     Qt::QueuedConnection);

    if (!program.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(program.startError()));
        return 1;
    }
    return app.exec();
}
