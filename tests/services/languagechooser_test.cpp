// Ahead of every Qt header: the device record has a field named like Qt's `slots` macro.
#include "shared/model/zvbasic.h"

#include "shared/services/ui/languagechooser.h"
#include "shared/services/ui/notices.h"

#include "shared/model/langrecord.h"
#include "tests/support/guiapplication.h"
#include "tests/support/testdatadir.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

using namespace Qt::StringLiterals;

// Tests the language dialog against a generated language table, and the notice boxes raised when a
// table is missing or empty. The fixture writes the table first, then points a TLanguage at it and
// hands that object to the dialog, so both work on the same state. Showing the dialog marks the
// language as not loaded, picking a row changes only the language code, and confirming loads the
// texts, which gettext(1) makes visible. The notice test connects a Notices object to a TLanguage
// before loading and then looks through the application's top-level widgets for boxes.
Q_LOGGING_CATEGORY(lcLanguageNoticeTest, "zelva.languagenoticetest")

namespace {

// A language file in which text 1 of every code names the code.
class Chooser : public ::testing::Test {
  protected:
    void SetUp() override {
        QByteArray file;
        for (int code = 0; code < languageCount; ++code) {
            // The record starts zero-filled because the copy below brings no terminator: "code 16"
            // fills 7 UTF-16 units and the zeros after it end the text.
            langrecord r{};
            r.textnr = 1;
            r.language = uint8_t(code);
            const QString text = QStringLiteral("code %1").arg(code);
            std::memcpy(r.text, text.utf16(), std::size_t(text.size()) * sizeof(char16_t));
            file.append(reinterpret_cast<const char*>(&r), sizeof r);
        }
        dir.writeFile(u"Public/Velmora/Zelva2x/zv20language.zvw"_s, file);
        language.setlangdir(dir.localDir());
    }

    QComboBox* list() { return chooser.findChild<QComboBox*>(u"ComboBox1"_s); }
    QPushButton* ok() { return chooser.findChild<QPushButton*>(u"Button1"_s); }

    QApplication& app = guiApplication(); // before any widget
    TestDataDir dir;
    TLanguage language;
    // Members are built in declaration order and destroyed in reverse, so the dialog is created
    // after the application and goes before the language it was given.
    LanguageChooser chooser{language};
};

TEST_F(Chooser, ShowsTheTwelveLanguagesAndTheCurrentOne) {
    language.setlanguage(11);
    ASSERT_TRUE(language.isloaded());
    chooser.show();

    ASSERT_NE(list(), nullptr);
    ASSERT_EQ(list()->count(), 12);
    EXPECT_EQ(list()->itemText(0), u"English"_s);
    EXPECT_EQ(list()->itemText(9), u"Traditional Chinese 中國的"_s);
    EXPECT_EQ(list()->currentText(), u"Italiano"_s);
    EXPECT_EQ(chooser.focusWidget(), list());
    EXPECT_EQ(chooser.windowTitle(), u"Zelva  "_s + TZVBasic::getversion());
    // Showing the dialog drops the loaded state but keeps the code, so 11 is still the current
    // language while nothing counts as loaded.
    EXPECT_FALSE(language.isloaded());
    EXPECT_EQ(language.getlanguage(), 11);
    ASSERT_NE(ok(), nullptr);
    EXPECT_EQ(ok()->text(), u"OK"_s);

    // The second show catches a title that grows each time the dialog opens.
    chooser.hide();
    chooser.show();
    EXPECT_EQ(chooser.windowTitle(), u"Zelva  "_s + TZVBasic::getversion());
}

TEST_F(Chooser, KoreanAndOkLoadsCode16) {
    chooser.show();
    // The row is looked up by name because rows are not codes: the list has 12 rows, yet Korean is
    // code 16.
    list()->setCurrentIndex(list()->findText(u"Korean"_s));
    EXPECT_EQ(language.getlanguage(), 16);
    EXPECT_FALSE(language.isloaded());

    ok()->click();
    EXPECT_TRUE(language.isloaded());
    EXPECT_EQ(language.getlanguage(), 16);
    EXPECT_EQ(language.gettext(1), u"code 16"_s);
    EXPECT_EQ(chooser.result(), QDialog::Accepted);
    EXPECT_FALSE(chooser.isVisible());
}

TEST_F(Chooser, EnterInTheListActsAsOk) {
    chooser.show();
    list()->setCurrentIndex(list()->findText(u"Deutsch"_s));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent delivers the key before it returns, so the results can be checked without running
    // the event loop.
    QApplication::sendEvent(list(), &enter);
    EXPECT_TRUE(language.isloaded());
    EXPECT_EQ(language.gettext(1), u"code 1"_s);
    EXPECT_FALSE(chooser.isVisible());
}

TEST_F(Chooser, ClosingWithoutOkLoadsNothing) {
    language.setlanguage(0);
    chooser.show();
    list()->setCurrentIndex(list()->findText(u"Thai"_s));
    chooser.reject();
    EXPECT_FALSE(language.isloaded());
    // The old text stays readable although isloaded() is false and another row was picked, so that
    // flag does not mean the texts are gone.
    EXPECT_EQ(language.gettext(1), u"code 0"_s);
}

// The message boxes on screen now; each is closed once read.
QStringList takeShownBoxes() {
    QStringList texts;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        // Hidden boxes are skipped, so a box closed by an earlier call is not counted again.
        if (!box || !box->isVisible())
            continue;
        EXPECT_FALSE(box->isModal());
        texts.append(box->text());
        box->close();
    }
    return texts;
}

TEST(LanguageNoticeBox, FaultsAreShownOnceWithoutHoldingTheProgram) {
    guiApplication();
    QByteArray table;
    langrecord r{};
    r.textnr = 1;
    std::memcpy(r.text, u"One", 3 * sizeof(char16_t));
    table.append(reinterpret_cast<const char*>(&r), sizeof r);
    struct Case {
        const char* name;
        // An unset optional writes no file at all, while an empty QByteArray writes a file of zero
        // length. The two faults lead to different notices.
        std::optional<QByteArray> local;
        std::optional<QByteArray> program;
        bool loaded;
        QString shown;
    };
    const Case cases[] = {
        {"no table anywhere", {}, {}, false, u"No language-file available!"_s},
        {"empty local table", QByteArray(), table, true, u"the copy in the program folder"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDataDir dir;
        if (c.local)
            dir.writeFile(u"Public/Velmora/Zelva2x/zv20language.zvw"_s, *c.local);
        if (c.program)
            dir.writeFile(u"bin/zv20language.zvw"_s, *c.program);
        TLanguage language;
        // Shown although no one sees this display: the boxes are what is tested.
        Notices notices(lcLanguageNoticeTest, nullptr, true);
        // The handler has to be in place before the load, because the notices under test are
        // raised during it.
        language.setNoticeHandler(notices.handler());
        language.setlangdir(dir.localDir());
        language.setProgramFolder(dir.root() + u"bin/"_s);

        // A box that waited for its OK would hold the load until this closes it.
        QTimer::singleShot(0, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        language.loadlanguage(0);
        EXPECT_EQ(language.isloaded(), c.loaded);
        const QStringList shown = takeShownBoxes();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown.front().contains(c.shown)) << shown.front().toStdString();
        QApplication::processEvents();

        // A table that loaded from the program folder gives no second notice, while a load that
        // fails again reports again.
        language.loadlanguage(0);
        EXPECT_EQ(takeShownBoxes().size(), c.loaded ? 0 : 1);
        QApplication::processEvents();
    }
}

} // namespace
