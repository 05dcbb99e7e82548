// Build tool: writes the default decoding table "MSGTable.zvw" from its readable source.
#include "apps/monitor/msgtablefile.h"
#include "apps/monitor/msgtablesource.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // The program's own name counts as the first argument, hence 3. Exit code 2 stands for wrong
    // arguments, 1 for a source or table that could not be processed.
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: msgtablegen <source.txt> <MSGTable.zvw>\n");
        return 2;
    }
    QFile source(args.at(1));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(args.at(1)), qPrintable(source.errorString()));
        return 1;
    }
    QString error;
    // The whole source is parsed before the target is touched, so a source error leaves an
    // existing table as it was.
    const std::optional<MsgTable> table =
        parseMsgTableSource(QString::fromUtf8(source.readAll()), &error);
    if (!table) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(args.at(1)), qPrintable(error));
        return 1;
    }
    const QFileInfo target(args.at(2));
    // MsgTableFile takes only a folder and adds the fixed name itself; without this check another
    // name would be ignored and the table written beside it.
    if (target.fileName() != QString::fromUtf16(MsgTableFile::fileName)) {
        std::fprintf(stderr, "the table must be named MSGTable.zvw\n");
        return 2;
    }
    if (!MsgTableFile(target.absolutePath()).SaveTable(*table, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
