/*
 * Drives the whole language tool window without a user: clicks, edits and selections go to its
 * real widgets, while its file dialogs, questions and messages go to an Answers object. The
 * fixture writes two language files and a glyph file to a temporary folder; a test then queues the
 * answers, writes settings if it needs them, and calls start(), in that order. After that the
 * checks look at the editor's table, the widgets, the files on disk and the record of what the
 * window asked and said. Timer1Timer is called directly where a test would otherwise have to wait
 * for the timer.
 */
#include "apps/tools/languagetool/languagefile.h"
#include "apps/tools/languagetool/ui/languagetoolwindow.h"
#include "platform/zvpath.h"
#include "shared/services/formini.h"
#include "tests/support/clippedtext.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/guiapplication.h"
#include "tests/support/testdatadir.h"
#include "tests/support/testfiles.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <deque>

namespace {

using namespace Qt::StringLiterals;

constexpr int deutsch = 1;
constexpr int thai = 9;
constexpr int row = 5;

// The user's answers to the window's dialogs, and what the window asked and said.
struct Answers {
    // Answers for the file dialogs, used up from the front, one for each dialog. An empty queue
    // gives an empty string, which the window takes as a cancelled dialog.
    std::deque<QString> open;
    std::deque<QString> save;
    bool confirm = true;
    QStringList asked; // "<folder>|<file name>" of each file dialog
    QStringList notices;

    // The returned functions hold a pointer to this object, so it must stay in place for as long
    // as the window may call them.
    LanguageToolDialogs dialogs() {
        LanguageToolDialogs d;
        auto next = [this](std::deque<QString>& queue, const QString& folder, const QString& name) {
            asked.append(folder + u'|' + name);
            if (queue.empty())
                return QString();
            // Copied before pop_front, which destroys the element that front() refers to.
            const QString answer = queue.front();
            queue.pop_front();
            return answer;
        };
        d.openFile = [this, next](const QString& folder, const QString& name) {
            return next(open, folder, name);
        };
        d.saveFile = [this, next](const QString& folder, const QString& name) {
            return next(save, folder, name);
        };
        d.confirm = [this](const QString& question) {
            asked.append(question);
            return confirm;
        };
        d.notify = [this](const QString& message) { notices.append(message); };
        return d;
    }
};

LanguageTable pcTexts() {
    LanguageTable table;
    table.setCell(0, languageColumn(0), u"English"_s);
    table.setCell(0, languageColumn(deutsch), u"Deutsch"_s);
    table.setCell(row, locationColumn, u"Main window"_s);
    table.setCell(row, languageColumn(0), u"Hello"_s);
    table.setCell(row, languageColumn(deutsch), u"Hallo"_s);
    // English only. The save in SetUp writes this text into the Deutsch record too, so after
    // loading both cells of number 6 are equal.
    table.setCell(row + 1, languageColumn(0), u"Untranslated"_s);
    return table;
}

LanguageTable displayTexts() {
    LanguageTable table;
    table.setCell(0, languageColumn(0), u"English"_s);
    table.setCell(0, languageColumn(deutsch), u"Deutsch"_s);
    table.setCell(row, locationColumn, u"CStrAccent"_s);
    // A letter with a combining accent, then a wide character. The preview must draw the accent
    // over the A, and Windows-1252 has neither the accent nor 中, which the compile test relies on.
    table.setCell(row, languageColumn(0), u"A\u0301中"_s);
    table.setCell(row, languageColumn(deutsch), u"AA"_s);
    table.setCell(row + 1, locationColumn, u"Lg_Menu"_s);
    table.setCell(row + 1, languageColumn(0), u"Menu"_s);
    return table;
}

class ToolWindow : public ::testing::Test {
  protected:
    // Widgets need the application object, so it is fetched once here, before the first test of
    // the suite builds a window.
    static void SetUpTestSuite() { pinCheckFont(guiApplication()); }

    // The two language files lie in different folders on purpose: the folder named in a later
    // dialog or in the settings then tells which file was loaded last. A failed ASSERT in here
    // keeps the test body from running.
    void SetUp() override {
        programFolder = zvpath::folder(zvpath::join(dir.root(), u"program"_s));
        ASSERT_TRUE(QDir().mkpath(programFolder));
        ASSERT_TRUE(QFile::copy(QStringLiteral(LANGUAGETOOL_FIXTURES "/preview.hex"),
                                zvpath::join(programFolder, u"unifont.hex"_s)));
        pcFile = zvpath::join(programFolder, u"zv20language.zvw"_s);
        k72fFile = zvpath::join(dir.dataDir(), u"K72Flanguage.zvw"_s);
        ASSERT_EQ(saveLanguageFile(pcFile, pcTexts(), nullptr), LanguageFileResult::Done);
        ASSERT_EQ(saveLanguageFile(k72fFile, displayTexts(), nullptr), LanguageFileResult::Done);
    }

    // Call it before start(), so that the window finds the file when it opens. The argument is the
    // lines below the heading, each with its own line end.
    void writeSettings(const QByteArray& programm) {
        dir.writeFile(u"Public/Velmora/Zelva2x/ZV20LanguageTool.INI"_s,
                      "[Programm]\r\n" + programm);
    }

    // Opens the window as the program does and waits for the glyph file.
    void start() {
        tool = std::make_unique<TLanguageTool>(programFolder);
        tool->setDialogs(answers.dialogs());
        tool->show();
        tool->FormActivate();
        const QDeadlineTimer deadline(10000);
        bool ended = false;
        QObject::connect(tool.get(), &TLanguageTool::glyphLoadEnded, [&ended] { ended = true; });
        // The test has no running event loop, so events are processed here in slices of up to 20
        // ms. glyphsLoaded() covers a load that ended before the connection was made. After ten
        // seconds the wait is given up without a failure, so a test that needs the glyphs has to
        // check glyphsLoaded() itself.
        while (!ended && !tool->glyphsLoaded() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    // Reads the editor's table and not the grid, so a check shows that an edit has reached the
    // data.
    QString cell(int number, int column) const {
        return tool->editor().table().cell(number, column);
    }

    void selectMain(int number, int column) {
        tool->AdvStringGrid1->setCurrentIndex(tool->AdvStringGrid1->model()->index(number, column));
    }

    // Hands the text to the model with EditRole, the way an item delegate passes on what was
    // typed.
    void typeInMain(int number, int column, const QString& text) {
        selectMain(number, column);
        tool->AdvStringGrid1->model()->setData(tool->AdvStringGrid1->model()->index(number, column),
                                               text, Qt::EditRole);
    }

    // The detail grid is the main table turned round: its rows are the columns of one number, so
    // detailRow takes a value such as languageColumn(thai). Select the number with selectMain
    // first. setText makes the table widget emit itemChanged, as a finished edit does.
    void typeInDetail(int detailRow, const QString& text) {
        tool->AdvStringGrid2->setCurrentCell(detailRow, TLanguageTool::detailValueColumn);
        tool->AdvStringGrid2->item(detailRow, TLanguageTool::detailValueColumn)->setText(text);
    }

    void screenshot(const QString& name) {
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(SCREENSHOT_FOLDER)));
        EXPECT_TRUE(tool->grab().save(QStringLiteral(SCREENSHOT_FOLDER "/") + name));
    }

    // The order matters: members are destroyed from the last to the first, so the window goes
    // before the answers its dialogs point to and before the folder that holds its files.
    TestDataDir dir;
    QString programFolder;
    QString pcFile;
    QString k72fFile;
    Answers answers;
    std::unique_ptr<TLanguageTool> tool;
};

TEST_F(ToolWindow, FirstStartOffersThePcTextsOfTheProgramFolder) {
    answers.open.push_back(pcFile);
    start();
    ASSERT_EQ(answers.asked.size(), 1);
    // With no settings file the window falls back to the PC set and the program folder, and it
    // asks for a file once.
    EXPECT_EQ(answers.asked.front(), programFolder + u"|zv20language.zvw"_s);
    EXPECT_TRUE(tool->windowTitle().startsWith(u"Zelva 2.0 Language-Tool   V 2."_s))
        << tool->windowTitle().toStdString();
    EXPECT_TRUE(tool->RadioButton1->isChecked());
    EXPECT_FALSE(tool->Button5->isEnabled());
    EXPECT_EQ(tool->ComboBox1->currentIndex(), 0);
    EXPECT_EQ(cell(row, languageColumn(0)), u"Hello"_s);
    // The file holds the test value 0 here, which is shown as the number of the text.
    EXPECT_EQ(cell(row, testColumn), u"5"_s);
    EXPECT_EQ(tool->AdvStringGrid1->model()->headerData(locationColumn, Qt::Horizontal),
              u"Location:"_s);
    EXPECT_TRUE(answers.notices.isEmpty()) << answers.notices.join(u'\n').toStdString();
    EXPECT_TRUE(tool->glyphsLoaded());
    EXPECT_FALSE(tool->ProgressBar1->isVisible());

    tool->ComboBox1->setCurrentIndex(deutsch);
    selectMain(row, languageColumn(deutsch));
    tool->Timer1Timer();
    EXPECT_EQ(tool->Edit1->text(), u"Hallo"_s);
    EXPECT_FALSE(tool->AdvStringGrid1->isColumnHidden(languageColumn(deutsch)));
    // Of the two translations checked, the chosen one has a visible column and the other is
    // hidden.
    EXPECT_TRUE(tool->AdvStringGrid1->isColumnHidden(languageColumn(2)));
    EXPECT_TRUE(tool->AdvStringGrid1->isColumnHidden(englishCopyColumn));
    screenshot(u"languagetool_zelva.png"_s);
}

TEST_F(ToolWindow, EveryTextFitsItsRoomAtTheDefaultSize) {
    answers.open.push_back(pcFile);
    start();
    selectMain(row, languageColumn(0));
    tool->Timer1Timer();
    QCoreApplication::processEvents();
    screenshot(u"languagetool_fit.png"_s);
    const auto clipped = clippedTexts(*tool);
    EXPECT_TRUE(clipped.isEmpty()) << describeAll(clipped).toStdString();
}

TEST_F(ToolWindow, RemembersTheDisplaySetAndDrawsItsPreviews) {
    writeSettings("directory=" + dir.dataDir().toUtf8() + "\r\nzelva=False\r\nlanguage=1\r\n");
    answers.open.push_back(k72fFile);
    start();
    ASSERT_EQ(answers.asked.size(), 1);
    EXPECT_EQ(answers.asked.front(), dir.dataDir() + u"|K72Flanguage.zvw"_s);
    EXPECT_TRUE(tool->RadioButton2->isChecked());
    EXPECT_TRUE(tool->Button5->isEnabled());
    EXPECT_EQ(tool->ComboBox1->currentIndex(), deutsch);
    EXPECT_EQ(tool->AdvStringGrid1->model()->headerData(locationColumn, Qt::Horizontal),
              u"Constant String:"_s);
    ASSERT_TRUE(tool->glyphsLoaded());

    selectMain(row, englishColumn);
    tool->Timer1Timer();
    EXPECT_EQ(tool->AdvStringGrid2->item(0, TLanguageTool::detailPreviewColumn)->text(),
              u"K72-Display:"_s);
    // English "A" with an accent over it, then the wide character.
    const PreviewPicture& english = tool->preview(0);
    EXPECT_TRUE(english.pixel(2, 9) && english.pixel(7, 9)); // the bar of the A
    EXPECT_TRUE(english.pixel(6, 0) && english.pixel(7, 0)); // the accent, drawn over it
    EXPECT_TRUE(english.pixel(16, 0));                       // the wide character
    EXPECT_FALSE(english.pixel(0, 9));
    // Deutsch "AA": the second A right after the first.
    EXPECT_TRUE(tool->preview(deutsch).pixel(10, 9));
    // The picture reaches the grid as the decoration of a cell, here the one in the row of the
    // English text.
    const QPixmap shown =
        tool->AdvStringGrid2->item(englishColumn, TLanguageTool::detailPreviewColumn)
            ->data(Qt::DecorationRole)
            .value<QPixmap>();
    EXPECT_EQ(shown.size(), QSize(PreviewPicture::width, PreviewPicture::height));
    screenshot(u"languagetool_k72f.png"_s);
}

TEST_F(ToolWindow, GridEditUndoAndRedoThroughTheButtons) {
    answers.open.push_back(pcFile);
    start();
    tool->ComboBox1->setCurrentIndex(deutsch);
    typeInMain(row + 1, englishColumn, u"Changed"_s);
    // The Deutsch text of 6 was the English one after loading: it follows.
    EXPECT_EQ(cell(row + 1, languageColumn(deutsch)), u"Changed"_s);
    EXPECT_EQ(tool->AdvStringGrid2->item(languageColumn(deutsch), 2)->text(), u"Changed"_s);
    tool->Timer1Timer();
    ASSERT_TRUE(tool->Button3->isEnabled());
    EXPECT_FALSE(tool->Button4->isEnabled());

    // One click takes back both cells: the edit and the Deutsch text that followed it are a single
    // step, so nothing is left to undo afterwards.
    tool->Button3->click();
    EXPECT_EQ(cell(row + 1, englishColumn), u"Untranslated"_s);
    EXPECT_EQ(cell(row + 1, languageColumn(deutsch)), u"Untranslated"_s);
    EXPECT_EQ(tool->AdvStringGrid2->item(englishColumn, 2)->text(), u"Untranslated"_s);
    EXPECT_FALSE(tool->Button3->isEnabled());
    ASSERT_TRUE(tool->Button4->isEnabled());

    tool->Button4->click();
    EXPECT_EQ(cell(row + 1, languageColumn(deutsch)), u"Changed"_s);
    EXPECT_EQ(tool->AdvStringGrid1->currentIndex().row(), row + 1);
}

TEST_F(ToolWindow, DetailEditReachesTheMainTableAndIsUndone) {
    answers.open.push_back(pcFile);
    start();
    selectMain(row, englishColumn);
    typeInDetail(languageColumn(thai), u"สวัสดี"_s);
    EXPECT_EQ(cell(row, languageColumn(thai)), u"สวัสดี"_s);
    // Green with a Thai text of its own. After the undo below the cell holds "Hello" again, the
    // English text the save had filled in, and turns yellow.
    EXPECT_EQ(tool->AdvStringGrid2->item(languageColumn(thai), 2)->background().color(),
              QColor(0, 128, 0));
    ASSERT_TRUE(tool->Button3->isEnabled());
    tool->Button3->click();
    EXPECT_EQ(cell(row, languageColumn(thai)), u"Hello"_s);
    EXPECT_EQ(tool->AdvStringGrid2->item(languageColumn(thai), 2)->background().color(),
              QColor(255, 255, 0));
    // The number row is not an input.
    EXPECT_FALSE(tool->AdvStringGrid2->item(0, 2)->flags() & Qt::ItemIsEditable);
}

TEST_F(ToolWindow, SaveWritesTheFileAndReadsItBack) {
    answers.open.push_back(pcFile);
    start();
    typeInMain(row, languageColumn(thai), u"สวัสดี"_s);
    const QString path = zvpath::join(dir.dataDir(), u"saved.zvw"_s);
    answers.save.push_back(path);
    tool->Button2->click();
    EXPECT_TRUE(answers.notices.isEmpty()) << answers.notices.join(u'\n').toStdString();
    EXPECT_EQ(fileContent(path).size(), 10223616);
    // Saving under a new name makes that file the current one and its folder the working
    // directory, which was the program folder until now.
    EXPECT_EQ(tool->currentFile(), path);
    EXPECT_EQ(tool->workingDirectory(), dir.dataDir());

    LanguageTable reread;
    mergeLanguageRecords(reread, fileContent(path));
    EXPECT_EQ(reread.cell(row, languageColumn(thai)), u"สวัสดี"_s);
    EXPECT_EQ(reread.cell(row, languageColumn(deutsch)), u"Hallo"_s);
}

TEST_F(ToolWindow, FailedSaveIsShownAndTheEditsStay) {
    answers.open.push_back(pcFile);
    start();
    typeInMain(row, languageColumn(thai), u"สวัสดี"_s);
    const QByteArray before = fileContent(pcFile);
    answers.save.push_back(pcFile);
    {
        // The disk fills up half-way through the new table.
        FileSizeLimit limit(before.size() / 2);
        ASSERT_TRUE(limit.set());
        tool->Button2->click();
    }
    // The limit object is gone at the end of its block, so these checks run without it. The notice
    // begins with the fixed message, and more text may follow.
    ASSERT_EQ(answers.notices.size(), 1);
    EXPECT_TRUE(answers.notices.front().startsWith(u"Language-file not open!"_s));
    EXPECT_EQ(fileContent(pcFile), before);
    // Reading the old file back would have put its Thai text over the edit.
    EXPECT_EQ(cell(row, languageColumn(thai)), u"สวัสดี"_s);
}

TEST_F(ToolWindow, ImportAsksFirstAndTakesTheChosenLanguageOnly) {
    answers.open.push_back(pcFile);
    start();
    tool->ComboBox1->setCurrentIndex(deutsch);
    answers.confirm = false;
    tool->Button6->click();
    // The question is the last thing asked, so a refusal ends the import before a file dialog
    // comes up.
    EXPECT_EQ(answers.asked.last(), u"Import selected language... !"_s);
    EXPECT_EQ(cell(0, languageColumn(deutsch)), u"Deutsch"_s);

    answers.confirm = true;
    answers.open.push_back(k72fFile);
    tool->Button6->click();
    // Number 5 has a different location, English and Deutsch text in each of the two files, so
    // these three checks show that Deutsch alone was taken over.
    EXPECT_EQ(cell(row, languageColumn(deutsch)), u"AA"_s);
    EXPECT_EQ(cell(row, englishColumn), u"Hello"_s);
    EXPECT_EQ(cell(row, locationColumn), u"Main window"_s);
    tool->Timer1Timer();
    ASSERT_TRUE(tool->Button3->isEnabled());
    tool->Button3->click();
    EXPECT_EQ(cell(row, languageColumn(deutsch)), u"Hallo"_s);

    answers.open.push_back(zvpath::join(dir.root(), u"none.zvw"_s));
    tool->Button6->click();
    EXPECT_EQ(answers.notices.last(), u"Open file failed!"_s);
}

TEST_F(ToolWindow, CompileWritesEachFileWhereTheUserSays) {
    writeSettings("directory=" + dir.dataDir().toUtf8() + "\r\nzelva=False\r\n");
    answers.open.push_back(k72fFile);
    start();
    const QString strings = zvpath::join(dir.dataDir(), u"LgString.Inc"_s);
    const QString menus = zvpath::join(dir.dataDir(), u"LocMenu.Inc"_s);
    // The empty answer skips just its own file; the dialog for the menus still comes after it.
    answers.save = {strings, QString(), menus}; // no structure file this time
    answers.asked.clear();
    tool->Button5->click();
    EXPECT_EQ(answers.asked,
              QStringList({dir.dataDir() + u"|LgString.Inc"_s, dir.dataDir() + u"|LgStru.Inc"_s,
                           dir.dataDir() + u"|LocMenu.Inc"_s}));
    // The English text as byte values: 65 is the A, 8 a backspace placed before the combining
    // accent, 204,129 the UTF-8 form of U+0301, 228,184,173 that of 中, and 0 ends the string.
    EXPECT_TRUE(fileContent(strings).contains("  char const English_0001 [] = {65,8,204,129,"
                                              "228,184,173,0};\r\n"));
    EXPECT_FALSE(QFile::exists(zvpath::join(dir.dataDir(), u"LgStru.Inc"_s)));
    EXPECT_TRUE(fileContent(menus).contains("  LgString Lg_Menu = {\r\n"));
    // The comment line holds the accent and the wide character, which Windows-1252 lacks.
    ASSERT_EQ(answers.notices.size(), 1);
    EXPECT_TRUE(answers.notices.front().contains(u"LgString.Inc: 2 characters"_s))
        << answers.notices.front().toStdString();
}

TEST_F(ToolWindow, SwitchingTheSetOffersItsFile) {
    answers.open.push_back(pcFile);
    start();
    answers.open.push_back(k72fFile);
    tool->RadioButton2->click();
    // The folder is still that of the file loaded before, while the file name changes with the
    // set.
    EXPECT_EQ(answers.asked.last(), programFolder + u"|K72Flanguage.zvw"_s);
    EXPECT_TRUE(tool->Button5->isEnabled());
    EXPECT_FALSE(tool->editor().detailNumber());
    EXPECT_EQ(cell(row, languageColumn(deutsch)), u"AA"_s);
}

TEST_F(ToolWindow, MissingGlyphFileIsReportedAndNoPreviewIsDrawn) {
    ASSERT_TRUE(QFile::remove(zvpath::join(programFolder, u"unifont.hex"_s)));
    writeSettings("zelva=False\r\n");
    start();
    // No file was queued, so the window's file dialog gets an empty answer. The list holds the
    // font notice alone: cancelling that dialog gives no message.
    EXPECT_EQ(answers.notices, QStringList{u"No font-file available!"_s});
    EXPECT_FALSE(tool->glyphsLoaded());
    EXPECT_TRUE(tool->ProgressBar1->isVisible());
}

TEST_F(ToolWindow, ClosingKeepsTheSettingsAndThePlacement) {
    answers.open.push_back(pcFile);
    start();
    tool->ComboBox1->setCurrentIndex(thai);
    answers.open.push_back(k72fFile);
    tool->RadioButton2->click();
    // Closing writes the settings; the window object itself lives on until the fixture is
    // destroyed.
    tool->close();
    const QByteArray ini = fileContent(zvpath::join(dir.localDir(), u"ZV20LanguageTool.INI"_s));
    EXPECT_TRUE(ini.contains("[Programm]")) << ini.toStdString();
    // The folder of the file loaded last.
    EXPECT_TRUE(ini.contains("directory=" + dir.dataDir().toUtf8() + "\r\n")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("zelva=False\r\n")) << ini.toStdString();
    // The language chosen before the switch to the other set is kept.
    EXPECT_TRUE(ini.contains("language=9\r\n")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("[LanguageTool]")) << ini.toStdString();
}

} // namespace
