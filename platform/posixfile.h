#pragma once

#include <QString>

#include <sys/stat.h>

// Opens path with the open(2) flags given and keeps the descriptor only when it leads to a plain
// file: a folder, device or pipe that carries the name is closed again. An interrupted open is
// tried again. Returns the descriptor, with info describing the open file, or -1. Shared by the
// POSIX sides of the record and send files.
int openPlainFile(const QString& path, int flags, struct stat& info, mode_t createMode = 0);
