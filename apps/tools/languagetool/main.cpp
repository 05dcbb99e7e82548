// ZV20LanguageTool: the editor of the numbered language tables, their compiler into the K72F
// display firmware's include files and the display preview.

#include "apps/tools/languagetool/ui/languagetoolwindow.h"
#include "platform/programfolder.h"
#include "shared/services/ui/notices.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    setprogramname(QStringLiteral("Zelva 2.0 Language-Tool"));
    TLanguageTool tool(programFolder());
    tool.show();
    return app.exec();
}
