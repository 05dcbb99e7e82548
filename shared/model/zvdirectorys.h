#pragma once

#include <QString>

// The three folders every program works with. Each ends with a separator or is empty.
struct zvdirectorys {
    QString progdir;  // folder of the program's own executable
    QString localdir; // per-PC data directory below the public documents folder
    QString dbdir;    // shared data folder of the plant, as configured
};
