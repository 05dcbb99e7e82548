#pragma once

#include <QString>

// The folder of the running program's own executable, with a trailing separator.
QString programFolder();
