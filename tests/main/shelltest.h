#pragma once

#include "apps/main/launcher.h"
#include "platform/zvpath.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <thread>

// A program folder for one test: the stub program under every name of the launcher's table and
// the default files the build placed in the real program folder.
class StubProgramFolder {
  public:
    StubProgramFolder() {
        for (const ProgramEntry& entry : programTable)
            QFile::copy(QStringLiteral(STUB_PROGRAM), programPath(entry.executable));
        for (const char* name : {"zv20language.zvw", "MSGTable.zvw"})
            QFile::copy(
                zvpath::join(QStringLiteral(ZELVA_PROGRAM_FOLDER), QString::fromLatin1(name)),
                zvpath::join(path(), QString::fromLatin1(name)));
    }

    QString path() const { return zvpath::folder(m_dir.path()); }
    QString programPath(const char16_t* executable) const {
        QString name = QString::fromUtf16(executable);
        name.chop(4);
        return zvpath::join(path(), name);
    }
    QString startedFile(const char16_t* executable) const {
        return programPath(executable) + QStringLiteral(".started");
    }
    // The lines the stub wrote (current directory, then the arguments); empty when it did not
    // run within the time.
    QStringList started(ProgramIndex index,
                        std::chrono::milliseconds wait = std::chrono::seconds(5)) const {
        const QString file = startedFile(programTable[std::size_t(index)].executable);
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (!QFile::exists(file) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        QStringList lines = QString::fromLocal8Bit(fileContent(file)).split(u'\n');
        lines.removeAll(QString());
        return lines;
    }
    bool ran(ProgramIndex index, std::chrono::milliseconds wait) const {
        return !started(index, wait).isEmpty();
    }

  private:
    QTemporaryDir m_dir;
};
