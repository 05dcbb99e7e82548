#include "apps/history/ui/gridoptionsdialog.h"
#include "apps/history/ui/histfilterdialog.h"
#include "apps/history/ui/histmain.h"
#include "apps/history/ui/transportmodel.h"
#include "platform/presencelock.h"
#include "platform/zvpath.h"
#include "shared/link/passwordcheck.h"
#include "shared/link/settingsfiles.h"
#include "shared/services/inidocument.h"
#include "tests/history/historyfixture.h"
#include "tests/support/guiapplication.h"
#include "tests/support/testfiles.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr double fixedNow = 45000.6;

void saveShot(QWidget& widget, const QString& name) {
    QDir().mkpath(QStringLiteral(SCREENSHOT_FOLDER));
    widget.grab().save(QStringLiteral(SCREENSHOT_FOLDER "/") + name);
}

class HistoryWindow : public testing::Test {
  protected:
    void SetUp() override {
        guiApplication();
        IniDocument ini;
        ini.open(settingsfiles::settingsPath(dir.localDir()));
        ini.writeString(QStringLiteral("Directorys"), QStringLiteral("Datafolder"), dir.dataDir());
        // The online PC reads the master file of the shared data folder.
        ini.writeString(QStringLiteral("Zone1"), QStringLiteral("Com"), QStringLiteral("1"));
        ASSERT_TRUE(ini.save());
        ASSERT_TRUE(frontEnd.hold(dir.localDir(), QStringLiteral("ZV20FrontEnd")));
        // The main program has copied the language table into the local data directory.
        QFile::copy(QStringLiteral(ZELVA_PROGRAM_FOLDER "/zv20language.zvw"),
                    zvpath::join(dir.localDir(), QStringLiteral("zv20language.zvw")));
        for (uint32_t k = 1; k <= 300; ++k) {
            transport t = arrived(k, fixedNow - 0.1 + k * 0.0001);
            t.error = static_cast<int16_t>(k % 3 == 0 ? 5 : -1);
            history.add(t);
        }
        history.write(historyPath());
    }

    QString historyPath() const {
        return zvpath::join(dir.dataDir(), QStringLiteral("JobHist20.zvw"));
    }
    QString iniPath() const {
        return zvpath::join(dir.localDir(), QStringLiteral("ZV20History.ini"));
    }

    std::unique_ptr<TMain> open() {
        HistoryOptions options;
        options.now = [] { return fixedNow; };
        options.startMonitor = [this](const QString&, const QStringList& args) {
            started << args;
            return true;
        };
        options.notice = [this](const QString& text) { notices << text; };
        options.askPassword = [this]() -> std::optional<QString> { return typed; };
        options.showModal = [this](QDialog& dialog) {
            dialog.show();
            if (onModal)
                onModal(dialog);
            if (dialog.isVisible())
                dialog.reject();
        };
        auto window = std::make_unique<TMain>(std::move(options));
        window->resize(1300, 600);
        window->show();
        window->UpdateTimerTimer();
        EXPECT_TRUE(window->waitForPage());
        return window;
    }

    uint32_t lastTan(const TMain& w) const { return w.model().record(w.paging().selected()).tan; }

    TestDataDir dir;
    PresenceLock frontEnd;
    HistoryBuilder history;
    QList<QStringList> started;
    QStringList notices;
    QString typed;
    std::function<void(QDialog&)> onModal;
};

TEST_F(HistoryWindow, StartsOnTheNewestPageWithTheBuiltInLayout) {
    auto w = open();
    EXPECT_EQ(w->Edit1->text(), QStringLiteral("300"));
    const int rows = w->paging().rows();
    EXPECT_GT(rows, 5);
    EXPECT_EQ(w->paging().selected(), rows);
    EXPECT_EQ(lastTan(*w), 300u);
    EXPECT_EQ(w->AdvStringGrid1->columnWidth(6), 150);
    for (int column = 35; column < 41; ++column)
        EXPECT_TRUE(w->AdvStringGrid1->isColumnHidden(column));
    for (QAction* later : w->laterItems)
        EXPECT_FALSE(later->isEnabled());
    EXPECT_FALSE(w->CheckBox5->isEnabled());
    EXPECT_FALSE(w->CheckBox1->isChecked());
    EXPECT_TRUE(w->Memo1->toPlainText().contains(QStringLiteral("0000012C")));
    saveShot(*w, QStringLiteral("history-main.png"));
}

TEST_F(HistoryWindow, KeysPageAndEndReturnsToTheNewest) {
    auto w = open();
    const int rows = w->paging().rows();
    QTest::keyClick(w->AdvStringGrid1, Qt::Key_PageUp);
    ASSERT_TRUE(w->waitForPage());
    EXPECT_EQ(w->model().record(rows).tan, static_cast<uint32_t>(300 - rows + 1));
    QTest::keyClick(w->AdvStringGrid1, Qt::Key_Up);
    ASSERT_TRUE(w->waitForPage());
    EXPECT_EQ(w->model().record(rows).tan, static_cast<uint32_t>(300 - rows));
    QTest::keyClick(w->AdvStringGrid1, Qt::Key_Down);
    ASSERT_TRUE(w->waitForPage());
    EXPECT_EQ(w->model().record(rows).tan, static_cast<uint32_t>(300 - rows + 1));
    QTest::keyClick(w->AdvStringGrid1, Qt::Key_End);
    ASSERT_TRUE(w->waitForPage());
    EXPECT_EQ(w->model().record(rows).tan, 300u);
    EXPECT_FALSE(w->CheckBox1->isChecked());
    QTest::keyClick(w->AdvStringGrid1, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_TRUE(w->CheckBox1->isChecked());
    QTest::keyClick(w->AdvStringGrid1, Qt::Key_PageUp);
    EXPECT_FALSE(w->CheckBox1->isChecked());
}

TEST_F(HistoryWindow, AutoUpdateFollowsNewRecords) {
    auto w = open();
    w->CheckBox1->setChecked(true);
    for (uint32_t k = 301; k <= 305; ++k)
        history.add(arrived(k, fixedNow));
    history.write(historyPath());
    w->UpdateTimerTimer();
    ASSERT_TRUE(w->waitForPage());
    EXPECT_EQ(w->Edit1->text(), QStringLiteral("305"));
    EXPECT_EQ(w->model().record(w->paging().rows()).tan, 305u);
}

TEST_F(HistoryWindow, F5StartsTheMonitorAtTheSelectedTransport) {
    auto w = open();
    QTest::keyClick(w->AdvStringGrid1, Qt::Key_F5);
    ASSERT_EQ(started.size(), 1);
    const transport t = w->getselected();
    EXPECT_EQ(started[0], (QStringList{QStringLiteral("time"), QString::number(t.lasttime, 'g', 17),
                                       QStringLiteral("Z3")}));
}

TEST_F(HistoryWindow, ColumnOptionsRoundTripThroughTheIniFile) {
    {
        auto w = open();
        onModal = [](QDialog& dialog) {
            auto& options = static_cast<THistGridOptions&>(dialog);
            options.grid().item(6, 2)->setText(QStringLiteral("abc"));
            options.grid().item(7, 1)->setCheckState(Qt::Unchecked);
            options.grid().item(40, 1)->setCheckState(Qt::Checked);
            saveShot(dialog, QStringLiteral("history-gridoptions.png"));
            options.Button1Click();
        };
        w->ColumnSettings1Click();
        EXPECT_TRUE(w->AdvStringGrid1->isColumnHidden(7));
        EXPECT_EQ(w->AdvStringGrid1->columnWidth(6), 20);
        w->close();
    }
    const QByteArray ini = fileContent(iniPath());
    EXPECT_TRUE(ini.contains("column_w6=20"));
    EXPECT_TRUE(ini.contains("column_en7=False"));
    EXPECT_TRUE(ini.contains("exists=True"));
    auto again = open();
    EXPECT_TRUE(again->AdvStringGrid1->isColumnHidden(7));
    EXPECT_EQ(again->columns().getwidth(7), 55);
    EXPECT_EQ(again->AdvStringGrid1->columnWidth(6), 20);
    // The spare columns stay hidden after a start whatever the options say.
    EXPECT_TRUE(again->AdvStringGrid1->isColumnHidden(40));
}

TEST_F(HistoryWindow, FilterDialogWritesTheFilterFileAndFiltersThePage) {
    auto w = open();
    onModal = [](QDialog& dialog) {
        auto& filter = static_cast<THistFilter&>(dialog);
        filter.CheckBox[9]->setChecked(true);
        saveShot(dialog, QStringLiteral("history-filter.png"));
        filter.Button1Click();
    };
    w->Filter1Click();
    EXPECT_TRUE(w->CheckBox4->isChecked());
    const QByteArray stored =
        fileContent(zvpath::join(dir.dataDir(), QStringLiteral("ZVFilter.zvw")));
    ASSERT_EQ(stored.size(), 172);
    EXPECT_EQ(stored[162], 1);
    w->FilterTimerTimer();
    ASSERT_TRUE(w->waitForPage());
    EXPECT_EQ(w->Edit1->text(), QStringLiteral("100"));
    EXPECT_EQ(w->model().record(w->paging().rows()).tan, 300u);
    EXPECT_EQ(w->model().record(w->paging().rows() - 1).tan, 297u);
}

TEST_F(HistoryWindow, LockAsksThePasswordAndLocksTheFilterBox) {
    typed = QStringLiteral("wrong");
    auto w = open();
    w->filter()->setpasswords({QString(), hashPassword(QStringLiteral("pw"), 1000)});
    onModal = [](QDialog& dialog) {
        static_cast<THistFilter&>(dialog).CheckBox[11]->setChecked(true);
        dialog.accept();
    };
    w->Filter1Click();
    EXPECT_FALSE(w->filterDialog()->CheckBox[11]->isChecked());
    EXPECT_TRUE(w->CheckBox4->isEnabled());
    typed = QStringLiteral("pw");
    w->Filter1Click();
    EXPECT_TRUE(w->filterDialog()->CheckBox[11]->isChecked());
    EXPECT_FALSE(w->filterDialog()->CheckBox[1]->isEnabled());
    EXPECT_TRUE(w->CheckBox4->isChecked());
    EXPECT_FALSE(w->CheckBox4->isEnabled());
}

TEST_F(HistoryWindow, EndsWhenTheMainProgramIsGoneAndSavesItsSettings) {
    auto w = open();
    frontEnd.release();
    w->UpdateTimerTimer();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(fileContent(iniPath()).contains("exists=True"));
}

TEST(TransportModelRows, UnchangedRecordIsRedrawnWhenItTurnsOverdue) {
    guiApplication();
    loadProgramLanguage();
    double clock = 45000.5;
    TransportModel model;
    model.setcontext([&clock] { return RowContext{.now = clock, .trtimeerror = 15}; });
    model.setrows(2);
    SearchPage page;
    page.records[1] = arrived(7, 45000.5);
    page.records[1].ownoffset = 108;
    page.records[1].flags = 0;
    EXPECT_EQ(model.setpage(page, 1), 1);
    EXPECT_EQ(model.setpage(page, 1), 0);
    EXPECT_EQ(model.refreshoverdue(), 0);
    clock += 16.0 / 1440;
    EXPECT_EQ(model.refreshoverdue(), 1);
    EXPECT_TRUE(model.data(model.index(0, 26), Qt::DisplayRole).toString().contains(langtext(277)));
}

} // namespace
