#include "apps/setuped/ui/propmask.h"

#include "platform/zvpath.h"
#include "shared/services/formini.h"
#include "tests/setuped/treefixture.h"
#include "tests/support/guiapplication.h"
#include "tests/support/testdatadir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

class ScriptedPropDialogs : public PropDialogs {
  public:
    std::optional<uint32_t> colour;
    QString picture;
    QStringList notes;
    std::optional<uint32_t> askcolour() override { return colour; }
    QString askpicture() override { return picture; }
    void notify(const QString& text) override { notes.append(text); }
};

class PropMaskWindow : public TreeFixture {
  protected:
    static void SetUpTestSuite() { guiApplication(); }
    void SetUp() override {
        TFormIni::setfilename(zvpath::join(data.localDir(), u"ZV20SetupEd.ini"_s));
        cc = addcc(1);
        zone = addzone(cc, 1);
        diverter = adddevice(tree.children(zone).front(), 12, 1);
        station = adddevice(nc(diverter), 20, 3);
        dialogs.answer({"1"});
        building = tree.newbuilding().value();
        zvZone z = tree.getzone(1);
        z.lumpdest = 0x1234;
        z.Berror = 0;
        z.blowerdev = 7;
        tree.storezone(z);
        CachedDevice s = tree.getdevice(slotnumber(station));
        s.record.dist = 120;
        s.record.sendrfid = 3;
        s.record.umlgrund = 64;
        tree.storedevice(s);
        form.setfolders(data.localDir(), data.dataDir());
    }
    void TearDown() override { form.hide(); }
    void shownode(SlotIndex s) {
        form.ShowNodeProperties(tree.getdevice(slotnumber(s)));
        if (!form.isVisible())
            form.show();
        QCoreApplication::processEvents();
    }
    template <typename T> T* field(const QString& name) {
        return form.pages().panel().get<T>(name);
    }
    void screenshot(const QString& name) {
        QDir().mkpath(QStringLiteral(SCREENSHOT_FOLDER));
        EXPECT_TRUE(form.grab().save(QStringLiteral(SCREENSHOT_FOLDER "/") + name));
    }

    TestDataDir data;
    ScriptedPropDialogs propdialogs;
    TPropMask form{tree, dialogs, testLanguage(), &propdialogs};
    SlotIndex cc{}, zone{}, diverter{}, station{}, building{};
};

TEST_F(PropMaskWindow, EachNodeShowsItsOwnPage) {
    shownode(cc);
    EXPECT_EQ(form.PageControl1->currentIndex(), 0);
    EXPECT_EQ(form.ComboBox1->currentText(), u"CC"_s);
    EXPECT_FALSE(form.ComboBox1->isEnabled());
    EXPECT_FALSE(form.pages().ccpage()->isEnabled());
    screenshot(u"propmask_cc.png"_s);

    shownode(zone);
    EXPECT_EQ(form.PageControl1->currentIndex(), 1);
    EXPECT_EQ(field<QLineEdit>(u"lumpdest"_s)->text(), u"1234"_s);
    EXPECT_TRUE(field<QCheckBox>(u"Berror"_s)->isChecked());
    EXPECT_EQ(field<QComboBox>(u"blowerdev"_s)->currentText(), u"A7"_s);
    screenshot(u"propmask_zone.png"_s);

    shownode(station);
    EXPECT_EQ(form.PageControl1->currentIndex(), 2);
    EXPECT_EQ(form.Edit3->text().trimmed(), u"Z1 S3"_s);
    EXPECT_EQ(form.pages().stationdistance()->text(), u"12"_s);
    EXPECT_EQ(form.pages().stationbefore()->text().trimmed(), u"Z1 W1"_s);
    EXPECT_EQ(field<QComboBox>(u"sendrfid"_s)->currentText(), u"???"_s);
    EXPECT_EQ(field<QComboBox>(u"umlgrund"_s)->currentIndex(), 1);
    EXPECT_FALSE(field<QComboBox>(u"sendrfid"_s)->isEnabled());
    EXPECT_TRUE(form.pages().stationdistance()->isEnabled());
    EXPECT_FALSE(form.pages().stationdistance()->isReadOnly());
    EXPECT_EQ(record(station).dist, 120);
    screenshot(u"propmask_station.png"_s);

    shownode(diverter);
    EXPECT_EQ(form.PageControl1->currentIndex(), 3);
    screenshot(u"propmask_diverter.png"_s);
    shownode(building);
    EXPECT_EQ(form.PageControl1->currentIndex(), 5);
    screenshot(u"propmask_graphics.png"_s);
}

TEST_F(PropMaskWindow, TheGraphicsPageStaysForStationsButNotForACentralControl) {
    shownode(station);
    form.PageControl1Change(5);
    EXPECT_EQ(form.PageControl1->currentIndex(), 5);
    shownode(diverter);
    EXPECT_EQ(form.PageControl1->currentIndex(), 5);
    shownode(cc);
    EXPECT_EQ(form.PageControl1->currentIndex(), 0);
}

TEST_F(PropMaskWindow, TypedDistanceIsStoredAndShownAgain) {
    shownode(station);
    QLineEdit* dist = form.pages().stationdistance();
    dist->clear();
    QTest::keyClicks(dist, u"45"_s);
    EXPECT_EQ(record(station).dist, 450);
    shownode(station);
    EXPECT_EQ(dist->text(), u"45"_s);
}

TEST_F(PropMaskWindow, TypedPositionIsClampedAndNonNumbersIgnored) {
    shownode(station);
    QLineEdit* x = form.positionEdits[0];
    x->clear();
    QTest::keyClicks(x, u"-"_s);
    EXPECT_EQ(tree.getgfx(20, slotnumber(station)).pos3dx, 0);
    QTest::keyClicks(x, u"1200"_s);
    EXPECT_EQ(x->text(), u"-1000"_s);
    EXPECT_EQ(tree.getgfx(20, slotnumber(station)).pos3dx, -1000);
}

TEST_F(PropMaskWindow, ColourOnAZoneRecoloursAndStartsThePush) {
    shownode(station);
    propdialogs.colour = 0x0000FF;
    form.LabeledEdit23Click();
    EXPECT_FALSE(form.link().pushing());
    shownode(zone);
    form.LabeledEdit23Click();
    EXPECT_TRUE(form.link().pushing());
    EXPECT_EQ(form.LabeledEdit23->text(), u"clRed"_s);
    EXPECT_EQ(tree.getgfx(20, slotnumber(station)).gfxfarbe, 0x0000FFu);
}

TEST_F(PropMaskWindow, AFloorPictureIsSavedAndAnnounced) {
    const QString source = zvpath::join(data.localDir(), u"plan.bmp"_s);
    QImage plan(32, 24, QImage::Format_RGB32);
    plan.fill(Qt::blue);
    ASSERT_TRUE(plan.save(source, "BMP"));
    shownode(building);
    propdialogs.picture = source;
    form.Button2Click();
    EXPECT_TRUE(QFile::exists(zvpath::join(data.dataDir(), u"floorpic1.bmp"_s)));
    EXPECT_EQ(propdialogs.notes, QStringList{testLanguage().gettext(357)});
    EXPECT_EQ(tree.getgfx(0, slotnumber(building)).useBMP, 1);
    EXPECT_TRUE(form.CheckBox70->isChecked());
}

} // namespace
