#pragma once

#include "platform/zvpath.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <stdexcept>

// A program folder of the restart tool's tests, with the stand-in of the main program under the
// main program's name when asked for.
class RelaunchFolder {
  public:
    explicit RelaunchFolder(bool withMainProgram) {
        if (!m_dir.isValid())
            throw std::runtime_error("cannot create a temporary folder");
        if (withMainProgram)
            copyProgram(QStringLiteral(RELAUNCH_STUB), QStringLiteral("Zelva20"));
    }

    QString path() const { return zvpath::folder(m_dir.path()); }
    QString mainProgram() const { return path() + QStringLiteral("Zelva20"); }
    QString note() const { return path() + QStringLiteral("relaunched.txt"); }

    void copyProgram(const QString& from, const QString& name) const {
        const QString to = path() + name;
        if (!QFile::copy(from, to) || !QFile::setPermissions(to, QFileInfo(from).permissions()))
            throw std::runtime_error("cannot copy " + from.toStdString());
    }

  private:
    QTemporaryDir m_dir;
};
