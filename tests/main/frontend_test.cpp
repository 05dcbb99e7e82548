/*
 * Tests the front end's key table, the follow-up to changed settings, and the bar, splash and
 * about windows. The key and settings tests call plain functions, while the window tests share a
 * fixture that sets up the GUI application and the language first. Commands from the bar arrive in
 * a callback, which the test collects in a vector and compares in order. Pictures of the windows
 * are saved along the way.
 */
#include "apps/main/datafolderwrites.h"
#include "apps/main/frontendkeys.h"
#include "apps/main/ui/about.h"
#include "apps/main/ui/frontend.h"
#include "apps/main/ui/zv20main.h"
#include "shared/link/properties.h"
#include "shared/services/language.h"
#include "tests/support/guiapplication.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

struct KeyCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    // No value means that the key must be left without a command.
    std::optional<FrontEndCommand> command;
};

class FrontEndKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(FrontEndKeys, MapToTheBarsCommands) {
    EXPECT_EQ(frontEndKey(GetParam().key, GetParam().modifiers), GetParam().command);
}

// Modifiers decide as much as the key: F6 gives Counter but Shift+F6 nothing, and F12 needs Shift.
// The keypad modifier is ignored, so F2 with it still gives History. The names become part of the
// test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrontEndKeys,
    ::testing::Values(
        KeyCase{"F2", Qt::Key_F2, Qt::NoModifier, FrontEndCommand::History},
        KeyCase{"F3", Qt::Key_F3, Qt::NoModifier, FrontEndCommand::Programmer},
        KeyCase{"F4", Qt::Key_F4, Qt::NoModifier, FrontEndCommand::PlantView},
        KeyCase{"F5", Qt::Key_F5, Qt::NoModifier, FrontEndCommand::Monitor},
        KeyCase{"F6", Qt::Key_F6, Qt::NoModifier, FrontEndCommand::Counter},
        KeyCase{"ShiftF11", Qt::Key_F11, Qt::ShiftModifier, FrontEndCommand::ConfirmAll},
        KeyCase{"ShiftF6", Qt::Key_F6, Qt::ShiftModifier, std::nullopt},
        KeyCase{"ShiftF12", Qt::Key_F12, Qt::ShiftModifier, FrontEndCommand::CCUpdate},
        KeyCase{"AltF4", Qt::Key_F4, Qt::AltModifier, FrontEndCommand::Close},
        KeyCase{"F12", Qt::Key_F12, Qt::NoModifier, std::nullopt},
        KeyCase{"F11", Qt::Key_F11, Qt::NoModifier, std::nullopt},
        KeyCase{"AltF12", Qt::Key_F12, Qt::AltModifier, std::nullopt},
        KeyCase{"ShiftF4", Qt::Key_F4, Qt::ShiftModifier, std::nullopt},
        KeyCase{"KeypadF2", Qt::Key_F2, Qt::KeypadModifier, FrontEndCommand::History},
        KeyCase{"A", Qt::Key_A, Qt::NoModifier, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// A link change asks for a restart and shows no note; other changes show the note and ask for no
// restart.
TEST(SettingsFollowUp, RestartOnlyForLinkChanges) {
    EXPECT_TRUE(settingsFollowUp(linkSettingsChanged).askRestart);
    EXPECT_FALSE(settingsFollowUp(linkSettingsChanged).changedNote);
    EXPECT_FALSE(settingsFollowUp(otherSettingsChanged).askRestart);
    EXPECT_TRUE(settingsFollowUp(otherSettingsChanged).changedNote);
    EXPECT_FALSE(settingsFollowUp(0).askRestart);
}

class Windows : public ::testing::Test {
  protected:
    // Qt needs the application object before the first widget. The tests create their windows in
    // their bodies, after this constructor has run.
    Windows() {
        guiApplication();
        language.setlangdir(QStringLiteral(ZELVA_PROGRAM_FOLDER));
        language.setlanguage(0);
    }
    static void save(QWidget& w, const char* name) {
        w.grab().save(QStringLiteral(SCREENSHOT_FOLDER "/") + QString::fromLatin1(name));
    }
    TLanguage language;
    std::vector<FrontEndCommand> commands;
};

// A full disk must be seen: the bar says so in the error colour of the windows until the writes
// land again.
TEST_F(Windows, FrontEndBarShowsWhileTheSharedDataFolderCannotBeWritten) {
    TFrontEnd bar(language, [](FrontEndCommand) {});
    DataFolderWrites writes;
    // The handler keeps a reference to bar. As writes is declared after bar, it is destroyed first
    // and cannot call into a bar that is gone.
    writes.watch([&bar](bool writable) { bar.showDataFolderWritable(writable); });
    bar.show();
    EXPECT_FALSE(bar.WriteAlarm->isVisible());

    writes.report(DataFolderWriter::History, false);
    ASSERT_TRUE(bar.WriteAlarm->isVisible());
    const QRect alarm = bar.WriteAlarm->geometry();
    EXPECT_TRUE(bar.rect().contains(alarm));
    // The text must fit the label's width, or part of the warning would be cut off.
    EXPECT_LE(bar.WriteAlarm->fontMetrics().horizontalAdvance(bar.WriteAlarm->text()),
              alarm.width());
    const QImage shown = bar.grab().toImage();
    // Samples one pixel inside two opposite corners, to hit the label's background and not its
    // text.
    for (const QPoint at : {alarm.topLeft() + QPoint(1, 1), alarm.bottomRight() - QPoint(1, 1)}) {
        const QColor colour = shown.pixelColor(at);
        EXPECT_GE(colour.red(), 200) << at.x() << "," << at.y();
        EXPECT_EQ(colour.green(), 0);
        EXPECT_EQ(colour.blue(), 0);
    }
    save(bar, "frontend_cannot_write.png");

    writes.report(DataFolderWriter::History, true);
    EXPECT_FALSE(bar.WriteAlarm->isVisible());
}

TEST_F(Windows, FrontEndBarHandsKeysAndButtonsOnAndAsksBeforeClosing) {
    TFrontEnd bar(language, [this](FrontEndCommand c) { commands.push_back(c); });
    EXPECT_EQ(bar.windowTitle(), QStringLiteral("ZV20FrontEnd"));
    bar.show();
    QKeyEvent f4(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier);
    // sendEvent() delivers the key before it returns, so its command is already in the vector when
    // the next step runs.
    QApplication::sendEvent(&bar, &f4);
    // F12 without Shift has no command, so it must leave no entry between PlantView and History
    // below.
    QKeyEvent f12(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
    QApplication::sendEvent(&bar, &f12);
    bar.BitBtn4->click();
    // A refused close still hands on FrontEndCommand::Close, the last of the three commands
    // expected next.
    EXPECT_FALSE(bar.close()) << "the bar stays; the system is asked to close";
    EXPECT_EQ(commands,
              (std::vector<FrontEndCommand>{FrontEndCommand::PlantView, FrontEndCommand::History,
                                            FrontEndCommand::Close}));
    EXPECT_TRUE(bar.isVisible());
    EXPECT_FALSE(bar.BitBtn1->isVisible());
    EXPECT_FALSE(bar.mask().contains(QPoint(0, 0))) << "the blue corner is cut away";
    EXPECT_TRUE(bar.mask().contains(QPoint(132, 76)));
    // The counter entry leads the menu and waits hidden until the start-up offers it.
    EXPECT_EQ(bar.PopupMenu1->actions().first(), bar.MorvekCounter1);
    EXPECT_FALSE(bar.MorvekCounter1->isVisible());
    // Triggered while still hidden, the entry must hand on its command all the same.
    bar.MorvekCounter1->trigger();
    EXPECT_EQ(commands.back(), FrontEndCommand::Counter);
    save(bar, "frontend.png");
}

TEST_F(Windows, SplashAndAboutWindowShowTheirTexts) {
    TMain splash;
    splash.setStatus(QStringLiteral("Collecting informations..."));
    splash.show();
    // The label is centred on x = 500 after its text has changed: a width of 200 puts its left
    // edge at 400.
    EXPECT_EQ(splash.Label3->x(), 500 - splash.Label3->width() / 2);
    save(splash, "splash.png");
    TAbout about(language);
    about.show();
    // Only the prefix is compared, so a new version number does not break the test.
    EXPECT_EQ(about.Label2->text().left(2), QStringLiteral("V "));
    EXPECT_EQ(about.Label3->text(), QStringLiteral("Copyright 2009 - 2015"));
    save(about, "about.png");
}

} // namespace
