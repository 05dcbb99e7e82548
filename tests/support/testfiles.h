#pragma once

#include "shared/model/resultcodes.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <chrono>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <vector>

// The whole records the bytes hold, a part record at their end left out.
template <typename Record> std::vector<Record> recordsIn(const QByteArray& bytes) {
    std::vector<Record> records(static_cast<size_t>(bytes.size()) / sizeof(Record));
    // memcpy takes no null pointer, not even for no bytes: an empty vector may have no data.
    if (!records.empty())
        std::memcpy(records.data(), bytes.constData(), records.size() * sizeof(Record));
    return records;
}

// The whole file at path; empty when it cannot be read.
inline QByteArray fileContent(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Waits until another program has made the file at path, as it does to say it is ready; false
// after 10 seconds.
inline bool waitForFile(const QString& path) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!QFile::exists(path)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The file a name leads to, 0 when it leads nowhere: tells a file renamed over another from one
// changed in place.
inline ino_t inodeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// A file as a read meets it, and what the read answers.
struct FileCase {
    const char* what;
    std::optional<QByteArray> content; // none: there is no file
    ZvResult result;
};

// Removes the file at path, then writes exactly content there unless there is none. Its folder
// must exist.
inline void placeFile(const QString& path, const std::optional<QByteArray>& content) {
    QFile::remove(path);
    if (!content)
        return;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(*content) != content->size())
        throw std::runtime_error("cannot write test file " + path.toStdString());
}
