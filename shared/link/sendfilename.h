#pragma once

#include "shared/model/zvdatetime.h"

#include <QString>

#include <cstdint>

// Names of the send files in "CAN-Data": "ZV20SendCAN" + year (4 digits), month and day (2 digits
// each) + a counter of four upper-case hexadecimal digits + ".CAN". The gateway makes the names, so
// that name order is creation order; writers append to the last one.
QString sendFileName(ZvDateTime day, uint16_t counter);

// Only names of exactly that form are send files. Anything else that merely begins the same way
// (a lock file, a copy left by hand) is neither written to nor read, since the newest name wins
// and a stray name would otherwise swallow every telegram.
bool isSendFileName(const QString& name);
