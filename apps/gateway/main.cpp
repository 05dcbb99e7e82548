/*
 * Starts the gateway program and joins it to its windows by signals. The front window reads ports,
 * counters and folder state through callbacks into the program and is refreshed on the program's
 * signals. A termination signal calls end() on the program, whose finished signal then ends the
 * event loop.
 */
#include "apps/gateway/gatewayprogram.h"
#include "apps/gateway/ui/alert.h"
#include "apps/gateway/ui/bivexfront.h"
#include "apps/gateway/ui/bivexmain.h"
#include "platform/terminationsignals.h"
#include "shared/services/language.h"
#include "shared/services/ui/notices.h"

#include <QApplication>
#include <QLoggingCategory>

#include <cstdio>

Q_LOGGING_CATEGORY(lcGateway, "zelva.gateway", QtWarningMsg)

namespace {

// The callbacks keep a reference to the program, so it must outlive whoever holds the source. The
// port views are built anew at each call.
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
    source.dataFolderWritable = [&program] { return program.dataFolderWritable(); };
    return source;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Windows come and go while the gateway works, so closing the last one must not end the
    // process.
    QApplication::setQuitOnLastWindowClosed(false);
    setprogramname(QStringLiteral("Bivex"));
    Notices notices(lcGateway);
    TLanguage::instance().setNoticeHandler(notices.handler());

    GatewayProgram program;
    TerminationSignals stopSignals;
    QObject::connect(&stopSignals, &TerminationSignals::terminationRequested, &program,
                     [&program](int) { program.end(); });
    // Queued because exit() does nothing before exec() runs: a finish emitted during start() waits
    // for the event loop and still ends it.
    QObject::connect(&program, &GatewayProgram::finished, &app, &QCoreApplication::exit,
                     Qt::QueuedConnection);

    // A failed start leaves with exit code 1 before any of the windows below is built.
    if (!program.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(program.startError()));
        return 1;
    }
    TBivexMain mainWindow;
    mainWindow.restorePlacement();
    QObject::connect(&program, &GatewayProgram::aboutToEnd, &mainWindow,
                     &TBivexMain::savePlacement);
    TBivexFront front(frontSource(program), TLanguage::instance());
    QObject::connect(&program, &GatewayProgram::portsReady, &front, &TBivexFront::refresh);
    QObject::connect(&program, &GatewayProgram::portStateChanged, &front, &TBivexFront::refresh);
    QObject::connect(&program, &GatewayProgram::dataFolderWritableChanged, &front,
                     &TBivexFront::refresh);
    QObject::connect(&program, &GatewayProgram::frontRequested, &front, [&front](bool show) {
        if (!show) {
            front.hide();
            return;
        }
        front.show();
        front.raise();
    });
    // Without this the program would go on taking the window for visible after the user closed it.
    QObject::connect(&front, &TBivexFront::closedByUser, &program,
                     [&program] { program.setFrontVisible(false); });
    QObject::connect(&program, &GatewayProgram::aboutToEnd, &front, &TBivexFront::savePlacement);

    TAlert alert(TLanguage::instance());
    QObject::connect(&program, &GatewayProgram::alertRequested, &alert, &TAlert::showalert);
    return app.exec();
}
