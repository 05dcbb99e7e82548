#include "apps/gateway/gatewayprogram.h"
#include "apps/gateway/terminationsignals.h"
#include "apps/gateway/ui/bivexfront.h"
#include "platform/zvpath.h"
#include "shared/services/formini.h"
#include "shared/services/language.h"

#include <QApplication>

#include <cstdio>

namespace {

// The placement file and the language of the gateway's windows, both in the local data
// directory.
void setupWindows(const GatewayProgram& program) {
    const QString localdir = program.directories().localdir;
    TFormIni::setfilename(zvpath::join(localdir, QStringLiteral("ZV20Bivex.ini")));
    TLanguage& language = TLanguage::instance();
    language.setlangdir(localdir);
    language.setlanguage(program.settings().language);
}

BivexFrontSource frontSource(const GatewayProgram& program) {
    BivexFrontSource source;
    source.ports = [&program] {
        std::vector<GatewayPortView> views;
        for (int port = 0; port < program.portCount(); ++port)
            views.push_back(program.portView(port));
        return views;
    };
    source.counters = [&program] {
        return SendCounters{program.sentCount(), program.failedCount()};
    };
    return source;
}

} // namespace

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
    setupWindows(program);

    TBivexFront front(frontSource(program), TLanguage::instance());
    QObject::connect(&program, &GatewayProgram::portsReady, &front, &TBivexFront::refresh);
    QObject::connect(&program, &GatewayProgram::portStateChanged, &front, &TBivexFront::refresh);
    QObject::connect(&program, &GatewayProgram::frontRequested, &front, [&front](bool show) {
        if (!show) {
            front.hide();
            return;
        }
        front.show();
        front.raise();
    });
    QObject::connect(&front, &TBivexFront::closedByUser, &program,
                     [&program] { program.setFrontVisible(false); });
    QObject::connect(&program, &GatewayProgram::aboutToEnd, &front, &TBivexFront::savePlacement);
    return app.exec();
}
