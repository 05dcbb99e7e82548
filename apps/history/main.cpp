// ZV20History, the history viewer: started by the main program, or by hand on any PC that reaches
// the plant's data folder.
#include "apps/history/ui/histmain.h"
#include "shared/link/passwordcheck.h"
#include "shared/link/ui/passworddialog.h"
#include "shared/services/language.h"
#include "shared/services/ui/notices.h"

#include <QApplication>
#include <QLineEdit>
#include <QLoggingCategory>

// Debug and info messages of this category are off unless logging rules enable them.
Q_LOGGING_CATEGORY(lcHistoryProgram, "zelva.history.program", QtWarningMsg)

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    setprogramname(QStringLiteral("ZV20History"));
    // Declared before the window, so it is destroyed after it.
    Notices notices(lcHistoryProgram);
    TLanguage::instance().setNoticeHandler(notices.handler());

    HistoryOptions options;
    options.notice = notices.handler();
    // Cancelling gives no value, which the caller can tell from an empty password that was
    // confirmed.
    options.askPassword = []() -> std::optional<QString> {
        TPasswordDlg dialog;
        dialog.Password->clear();
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.Password->text();
    };
    TMain main(std::move(options));
    // Queued, so quit runs from the event loop after the code that emitted closed has returned,
    // not in the middle of it.
    QObject::connect(&main, &TMain::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    main.show();
    main.activateWindow();
    return app.exec();
}
