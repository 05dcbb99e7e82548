#pragma once

#include <QString>

// The public documents folder below which each PC keeps its local data directory. The
// environment decides, as on the plant PCs: PUBLIC, else ALLUSERSPROFILE; where neither is
// set (a Linux desktop), the user's generic data folder. Empty when none of them is known.
QString publicDocumentsFolder();
