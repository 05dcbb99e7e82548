#pragma once

#include "apps/panel/paneloptions.h"
#include "tests/support/testdatadir.h"

// The panel's folders in a window test: the build's program folder, which holds the language
// table, and the test's own local folder, where the panel finds "Panel2X.ini".
inline void usetestfolders(TOptions& options, const TestDataDir& dir) {
    PanelOptions folders;
    folders.dirs.progdir = QStringLiteral(ZELVA_PROGRAM_FOLDER);
    folders.dirs.localdir = dir.localDir();
    options.setoptions(folders);
}
