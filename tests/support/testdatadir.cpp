/*
 * Builds a temporary folder tree and points the process environment at it, putting the old values
 * back on destruction. The constructor saves both variables before it changes them, and the path
 * methods build on root(), not on the environment.
 */
#include "tests/support/testdatadir.h"

#include "platform/zvpath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace {

// An unset variable gives nullopt and a set but empty one an empty value, so that restoring can
// tell the two apart.
std::optional<QByteArray> saveVariable(const char* name) {
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qgetenv(name);
}

void restoreVariable(const char* name, const std::optional<QByteArray>& value) {
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

} // namespace

TestDataDir::TestDataDir()
    : m_oldPublic(saveVariable("PUBLIC")), m_oldAllUsers(saveVariable("ALLUSERSPROFILE")) {
    // Must come before the environment is changed: when the constructor throws, no destructor runs
    // to restore it.
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    QDir().mkpath(localDir());
    QDir().mkpath(dataDir());
    qputenv("PUBLIC", publicFolder().toLocal8Bit());
    qunsetenv("ALLUSERSPROFILE");
}

TestDataDir::~TestDataDir() {
    restoreVariable("PUBLIC", m_oldPublic);
    restoreVariable("ALLUSERSPROFILE", m_oldAllUsers);
}

QString TestDataDir::root() const { return zvpath::folder(m_dir.path()); }

QString TestDataDir::publicFolder() const { return zvpath::join(root(), QStringLiteral("Public")); }

QString TestDataDir::localDir() const {
    return zvpath::folder(zvpath::join(publicFolder(), QStringLiteral("Velmora/Zelva2x")));
}

QString TestDataDir::dataDir() const {
    return zvpath::folder(zvpath::join(root(), QStringLiteral("Data")));
}

QString TestDataDir::writeFile(const QString& relativePath, const QByteArray& content) const {
    const QString path = zvpath::join(root(), relativePath);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A write that takes only part of the content counts as a failure too.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        throw std::runtime_error("cannot write test file " + path.toStdString());
    return path;
}
