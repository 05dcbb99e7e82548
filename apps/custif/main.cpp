// DravikIF: the customer database interface. Exchanges batch data and sample requests between
// the plant's exchange files and the customer's database once a second, and ends when the main
// program is gone.
#include "apps/custif/dravikinterface.h"
#include "apps/custif/ui/dvkinterface.h"
#include "shared/model/zvbasic.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    TZVBasic basic;
    if (!basic.setdbdir(QString())) {
        QMessageBox::critical(nullptr, QStringLiteral("DravikIF"),
                              QStringLiteral("The local data directory cannot be reached."));
        return 1;
    }
    DravikInterface logic(basic.getzvdir().localdir);
    TDVK_Interface window(logic);
    int exitCode = 0;
    QObject::connect(&window, &TDVK_Interface::finished, &app, [&](int code) {
        exitCode = code;
        logic.shutdown();
        app.exit(code);
    });
    window.show();
    const int loopResult = app.exec();
    return exitCode != 0 ? exitCode : loopResult;
}
