// Ahead of every Qt header: the device record has a field named like Qt's `slots` macro.
#include "shared/model/zvbasic.h"

#include "shared/services/ui/languagechooser.h"

#include "shared/model/langrecord.h"
#include "tests/support/guiapplication.h"
#include "tests/support/testdatadir.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// A language file in which text 1 of every code names the code.
class Chooser : public ::testing::Test {
  protected:
    void SetUp() override {
        QByteArray file;
        for (int code = 0; code < languageCount; ++code) {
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
    EXPECT_FALSE(language.isloaded());
    EXPECT_EQ(language.getlanguage(), 11);
    ASSERT_NE(ok(), nullptr);
    EXPECT_EQ(ok()->text(), u"OK"_s);

    chooser.hide();
    chooser.show();
    EXPECT_EQ(chooser.windowTitle(), u"Zelva  "_s + TZVBasic::getversion());
}

TEST_F(Chooser, KoreanAndOkLoadsCode16) {
    chooser.show();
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
    EXPECT_EQ(language.gettext(1), u"code 0"_s);
}

TEST(LanguageNoticeBox, MissingFileIsShownInAMessageBox) {
    guiApplication();
    TestDataDir dir;
    TLanguage language;
    installLanguageNoticeBox(language);
    language.setlangdir(dir.localDir());

    QString shown;
    QTimer::singleShot(0, [&shown] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->accept();
        }
    });
    language.loadlanguage(0);
    EXPECT_EQ(shown, u"No language-file available!"_s);
    EXPECT_FALSE(language.isloaded());
}

} // namespace
