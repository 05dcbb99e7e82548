/*
 * Checks how a Windows program name becomes the path of a built program, and how a program is
 * started with its folder and arguments. The start itself is observed through HolderProcess, which
 * reports the directory it ran in.
 */
#include "platform/presencelock.h"
#include "platform/processstart.h"
#include "platform/zvpath.h"
#include "tests/platform/holderprocess.h"
#include "tests/support/testdatadir.h"

#include <QFileInfo>

#include <gtest/gtest.h>

TEST(ProgramPath, WindowsNamesMapToBuiltPrograms) {
    EXPECT_EQ(programPath(QStringLiteral("/opt/zv/"), QStringLiteral("ZV20Bivex.exe")),
              QStringLiteral("/opt/zv/ZV20Bivex"));
    // The suffix is matched whatever its case, and a folder without a trailing separator gains
    // one.
    EXPECT_EQ(programPath(QStringLiteral("/opt/zv"), QStringLiteral("DravikIF.EXE")),
              QStringLiteral("/opt/zv/DravikIF"));
    EXPECT_EQ(programPath(QStringLiteral("/opt/zv/"), QStringLiteral("Zelva20")),
              QStringLiteral("/opt/zv/Zelva20"));
}

TEST(StartProgram, MissingProgramFails) {
    TestDataDir dirs;
    EXPECT_FALSE(startProgram(dirs.root(), QStringLiteral("ZV20CCUpdate.exe")));
}

TEST(StartProgram, RunsInTheProgramFolderWithArgumentsUntouched) {
    TestDataDir dirs;
    // Blanks and shell characters must arrive as one argument, never interpreted.
    const QString title = QStringLiteral("odd title; $(touch pwned) 'q'");
    HolderProcess holder;
    ASSERT_TRUE(holder.start(dirs.localDir(), title, zvpath::join(dirs.root(), "report")));

    // Both sides pass through folder so that a trailing separator cannot make equal directories
    // differ.
    EXPECT_EQ(
        zvpath::folder(holder.currentDirectory),
        zvpath::folder(QFileInfo(QStringLiteral(PRESENCE_HOLDER_FOLDER)).canonicalFilePath()));
    EXPECT_TRUE(windowPresent(dirs.localDir(), title));
    // A shell would have run the touch inside the title and left this file in the working
    // directory.
    EXPECT_FALSE(QFileInfo::exists(zvpath::join(holder.currentDirectory, "pwned")));
    holder.kill();
}
