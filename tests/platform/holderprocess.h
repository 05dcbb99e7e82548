#pragma once

#include <QString>

#include <sys/types.h>

// Starts presence_holder through the suite's own process start and waits for its report.
struct HolderProcess {
    pid_t pid = 0;
    QString currentDirectory;

    bool start(const QString& lockFolder, const QString& title, const QString& reportPath);
    void kill();
};
