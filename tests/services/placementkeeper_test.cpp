/*
 * Tests that a PlacementKeeper restores a window's stored placement before its first show and
 * saves it at the moment chosen by SaveOn. Each test creates a form whose object name is its ini
 * section, attaches a keeper, then shows, hides or closes the form. The outcome is read from the
 * form itself or from the ini file, whose name is set on TFormIni for the length of a test.
 */
#include "shared/services/ui/placementkeeper.h"

#include "platform/zvpath.h"
#include "shared/services/formini.h"
#include "shared/services/inidocument.h"
#include "shared/services/ui/formplacement.h"
#include "tests/support/capturedwarnings.h"
#include "tests/support/guiapplication.h"
#include "tests/support/testdatadir.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

class Keeper : public ::testing::Test {
  protected:
    void SetUp() override {
        guiApplication();
        path = zvpath::join(dir.localDir(), u"Keeper.ini"_s);
        TFormIni::setfilename(path);
    }
    void TearDown() override { TFormIni::setfilename(QString()); }

    // Opens the file anew on each call, so it sees what was really written. A missing key gives a
    // null string, which compares equal to an empty one.
    QString stored(const QString& section, const QString& key) const {
        IniDocument ini;
        ini.open(path);
        return ini.readString(section, key, QString());
    }

    TestDataDir dir;
    QString path;
};

// A window that records where it stood when its own show handler ran.
class Form : public QWidget {
  public:
    explicit Form(const QString& name) { setObjectName(name); }
    QRect atShow;

  protected:
    void showEvent(QShowEvent* event) override {
        // Taken before the base handler runs, so a placement restored any later would show up as
        // the old geometry.
        atShow = geometry();
        QWidget::showEvent(event);
    }
};

TEST_F(Keeper, RestoresBeforeTheFirstShowOnly) {
    {
        Form first(u"Main"_s);
        first.setGeometry(120, 80, 400, 300);
        ASSERT_TRUE(saveform(first));
    }
    Form form(u"Main"_s);
    form.setGeometry(10, 10, 200, 100);
    // With Request, hiding the form saves nothing, so the second half of the test depends only on
    // restoring.
    PlacementKeeper keeper(form, PlacementKeeper::SaveOn::Request);
    form.show();
    EXPECT_EQ(form.atShow, QRect(120, 80, 400, 300));

    form.hide();
    form.setGeometry(30, 40, 250, 150);
    form.show();
    EXPECT_EQ(form.atShow, QRect(30, 40, 250, 150)) << "a later show keeps where the user put it";
}

TEST_F(Keeper, SavesWhenTheWindowClosesOrHides) {
    struct Case {
        const char* name;
        PlacementKeeper::SaveOn saveOn;
        bool close;
        bool saved;
    };
    const Case cases[] = {
        {"close", PlacementKeeper::SaveOn::Close, true, true},
        {"hide of a window saved on close", PlacementKeeper::SaveOn::Close, false, false},
        {"hide", PlacementKeeper::SaveOn::Hide, false, true},
        {"close of a window saved on hide", PlacementKeeper::SaveOn::Hide, true, true},
        {"close of a window saved on request", PlacementKeeper::SaveOn::Request, true, false},
    };
    // Each case gets its own section and position, so a value left by one case cannot pass for
    // another: the third case uses Form3 and expects Left=53.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString section = u"Form%1"_s.arg(++n);
        Form form(section);
        PlacementKeeper keeper(form, c.saveOn);
        form.show();
        form.setGeometry(50 + n, 60, 320, 240);
        if (c.close)
            form.close();
        else
            form.hide();
        EXPECT_EQ(stored(section, u"Left"_s), c.saved ? QString::number(50 + n) : QString());
    }
}

TEST_F(Keeper, AWindowNeverShownKeepsItsStoredPlacement) {
    {
        Form first(u"CrossTable"_s);
        first.setGeometry(120, 80, 400, 300);
        ASSERT_TRUE(saveform(first));
    }
    Form form(u"CrossTable"_s);
    form.setGeometry(10, 10, 200, 100);
    PlacementKeeper keeper(form, PlacementKeeper::SaveOn::Request);
    // save() reports success but leaves the stored 120 alone instead of writing the 10 of a form
    // that was never on screen.
    EXPECT_TRUE(keeper.save());
    EXPECT_EQ(stored(u"CrossTable"_s, u"Left"_s), u"120"_s);
}

TEST_F(Keeper, AFailedSaveIsLoggedWithTheSectionAndTheReason) {
    // The folder "gone" is never created, so the file cannot be written.
    TFormIni::setfilename(zvpath::join(dir.root(), u"gone/Keeper.ini"_s));
    CapturedWarnings log("zelva.placement");
    Form form(u"SendMsg"_s);
    PlacementKeeper keeper(form);
    form.show();
    form.close();
    ASSERT_EQ(log.messages().size(), 1);
    const QString message = log.messages().front();
    EXPECT_TRUE(message.contains(u"[SendMsg]"_s)) << message.toStdString();
    // A message longer than the fixed wording must carry something after the colon. The length is
    // compared because the reason's own text can differ between systems.
    EXPECT_GT(message.size(), QStringLiteral("The placement of [SendMsg] was not saved: ").size())
        << "with the reason: " << message.toStdString();
    // An explicit save reports the same failure through its return value.
    EXPECT_FALSE(keeper.save());
}

} // namespace
