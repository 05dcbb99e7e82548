#pragma once

#include <QString>
#include <QTemporaryDir>

#include <optional>

// A throw-away plant PC: PUBLIC points into a temporary folder (so the local data directory
// lands there) and a shared data folder sits beside it. The environment is restored afterwards.
class TestDataDir {
  public:
    TestDataDir();
    ~TestDataDir();
    TestDataDir(const TestDataDir&) = delete;
    TestDataDir& operator=(const TestDataDir&) = delete;

    QString root() const;         // the temporary folder itself, with a trailing separator
    QString publicFolder() const; // what PUBLIC names
    QString localDir() const;     // <PUBLIC>/Velmora/Zelva2x/, created
    QString dataDir() const;      // the shared data folder, created, with a trailing separator

    // Writes a file below root() (creating folders) and returns its full path.
    QString writeFile(const QString& relativePath, const QByteArray& content) const;

  private:
    QTemporaryDir m_dir;
    std::optional<QByteArray> m_oldPublic;
    std::optional<QByteArray> m_oldAllUsers;
};
