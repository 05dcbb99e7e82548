// Zelva20's windows on an online PC with the counter feature: the counter window offered at the
// end of the start-up, F6 bringing it back, Shift+F11 asking before the mass confirm.
#include "apps/main/ui/frontend.h"
#include "apps/main/ui/morvekcounterwindow.h"
#include "apps/main/ui/zelva20windows.h"
#include "shared/plant/confirmall.h"
#include "shared/plant/historylock.h"
#include "shared/services/inidocument.h"
#include "shared/services/language.h"
#include "tests/main/shelltest.h"
#include "tests/support/guiapplication.h"
#include "tests/support/testdatadir.h"
#include "tests/support/testfiles.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QTimer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// The members are built before SetUp writes ZV2X.ini, so the program must not be started in the
// constructor: the settings are in place only once startUp() runs.
class WindowsWiring : public ::testing::Test {
  protected:
    // The application object has to exist before the first fixture object, because windows is a
    // member and is constructed ahead of SetUp.
    static void SetUpTestSuite() { guiApplication(); }

    void SetUp() override {
        ASSERT_TRUE(
            IniDocument::update(zvpath::join(dir.localDir(), u"ZV2X.ini"_s), [&](IniDocument& ini) {
                ini.writeString(u"Directorys"_s, u"Datafolder"_s, dir.dataDir());
                ini.writeBool(u"exists"_s, u"exists"_s, true);
                ini.writeInteger(u"Program"_s, u"Language"_s, 0);
                ini.writeInteger(u"Zone1"_s, u"Com"_s, 1);
                ini.writeBool(u"Others"_s, u"morvekcount"_s, true);
            }));
    }

    // The program started and its start-up run tick by tick.
    void startUp() {
        // After start() the queued events are run once, and by then the start-up timer must be
        // active. It is stopped at once, so that ticks come only from the loop below. The limit of
        // 40 makes a start-up that hangs fail in the last assertion instead of blocking the test.
        windows.start();
        QCoreApplication::processEvents();
        Zelva20Program& program = windows.program();
        ASSERT_TRUE(program.Startup.isActive());
        program.Startup.stop();
        for (int n = 0; n < 40 && !program.startup().finished(); ++n)
            program.StartupTimer();
        ASSERT_TRUE(program.startup().finished());
    }

    // sendEvent delivers directly, so the key's handler has run to its end when this returns,
    // including any modal box it opens.
    void key(int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&windows.frontEnd(), &press);
    }

    // Answers the next message box with `button` once it is up.
    static void answerNextBox(QMessageBox::StandardButton button, QString* text) {
        // Must be called before the key press: the box keeps key() from returning, and this timer
        // fires inside the box's own event loop. The text is taken before the click, which closes
        // the box and lets key() return.
        QTimer::singleShot(50, [button, text] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            *text = box->text();
            box->button(button)->click();
        });
    }

    TestDataDir dir;
    StubProgramFolder folder;
    TLanguage language;
    // Declared last because it takes the folder's path and the language, and so it is also
    // destroyed first.
    Zelva20Windows windows{folder.path(), language};
};

} // namespace

TEST_F(WindowsWiring, CounterWindowIsOfferedAtTheEndOfTheStartUpAndF6BringsItBack) {
    startUp();
    TFrontEnd& bar = windows.frontEnd();
    ASSERT_FALSE(bar.PopupMenu1->actions().isEmpty());
    EXPECT_EQ(bar.PopupMenu1->actions().first(), bar.MorvekCounter1);
    EXPECT_TRUE(bar.MorvekCounter1->isVisible());
    EXPECT_EQ(bar.MorvekCounter1->text(), language.gettext(890));
    ASSERT_NE(windows.counterWindow(), nullptr);
    EXPECT_TRUE(windows.counterWindow()->isVisible());
    EXPECT_TRUE(bar.isVisible());

    // Bar and counter window side by side, as the user sees them.
    const QPixmap barPicture = bar.grab();
    const QPixmap counterPicture = windows.counterWindow()->grab();
    // Wide enough for both pictures and a gap of 10 pixels: 300 and 200 wide would give 510.
    QPixmap both(barPicture.width() + counterPicture.width() + 10,
                 std::max(barPicture.height(), counterPicture.height()));
    both.fill(Qt::darkGray);
    QPainter painter(&both);
    painter.drawPixmap(0, 0, barPicture);
    painter.drawPixmap(barPicture.width() + 10, 0, counterPicture);
    // The painter has to let go of the pixmap before it is saved.
    painter.end();
    EXPECT_TRUE(both.save(QStringLiteral(SCREENSHOT_FOLDER "/frontend-counter.png")));

    // Hidden before each try, so that only the key, and then the menu entry, can have made the
    // window visible again.
    windows.counterWindow()->hide();
    key(Qt::Key_F6, Qt::NoModifier);
    EXPECT_TRUE(windows.counterWindow()->isVisible());
    windows.counterWindow()->hide();
    bar.MorvekCounter1->trigger();
    EXPECT_TRUE(windows.counterWindow()->isVisible());

    // False is the expected answer here too; the check after it is for the counter window's
    // section in the local Zelva20.ini.
    EXPECT_FALSE(windows.program().FormCloseQuery());
    EXPECT_TRUE(
        fileContent(zvpath::join(dir.localDir(), u"Zelva20.ini"_s)).contains("[MorvekCounter]"));
}

TEST_F(WindowsWiring, ShiftF11AsksBeforeTheMassConfirm) {
    startUp();
    QString question;
    // The answer is armed first, since key() comes back only when the box is closed.
    answerNextBox(QMessageBox::No, &question);
    key(Qt::Key_F11, Qt::ShiftModifier);
    EXPECT_EQ(question, QString::fromUtf16(Zelva20Program::confirmAllQuestion));
    // After No there is no confirm object at all, so the Yes below starts from the same state as
    // the first question.
    EXPECT_EQ(windows.program().confirmAll(), nullptr);

    answerNextBox(QMessageBox::Yes, &question);
    key(Qt::Key_F11, Qt::ShiftModifier);
    ASSERT_NE(windows.program().confirmAll(), nullptr);
    EXPECT_EQ(windows.program().confirmAll()->historyPath(), masterHistoryPath(dir.dataDir()));
    EXPECT_TRUE(windows.program().ConfirmSuspended.isActive());
}
