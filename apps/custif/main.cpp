// DravikIF: the customer database interface. Exchanges batch data and sample requests between
// the plant's exchange files and the customer's database once a second, and ends when the main
// program is gone.
#include "apps/custif/custiflog.h"
#include "apps/custif/dravikinterface.h"
#include "apps/custif/ui/dvkinterface.h"
#include "shared/model/zvbasic.h"
#include "shared/services/ui/notices.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    setprogramname(QStringLiteral("DravikIF"));
    TZVBasic basic;
    if (!basic.setdbdir(QString())) {
        // Nothing runs without the folder: the box, where someone can see it, is all that is left.
        Notices notices(lcCustIf);
        if (QMessageBox* box =
                notices.show(QStringLiteral("The local data directory cannot be reached."))) {
            QObject::connect(box, &QMessageBox::finished, &app, &QCoreApplication::quit);
            app.exec();
        }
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
