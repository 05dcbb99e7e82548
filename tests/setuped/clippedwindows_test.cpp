/*
 * Opens the windows of the setup editor on deliberately long data and fails wherever a text does
 * not fit its widget. The base fixture writes a plant and four users into a test folder and loads
 * the shipped language table; the derived fixtures add the tree window or the link with its user
 * setup. A test shows its window, lets pending events run, checks it for clipped texts and saves a
 * screenshot. Modal boxes block their caller, so their checks are queued before the box opens.
 */
#include "apps/setuped/devicecache.h"
#include "apps/setuped/download.h"
#include "apps/setuped/setupedtexts.h"
#include "apps/setuped/setuptreefile.h"
#include "apps/setuped/stationprog.h"
#include "apps/setuped/ui/deved.h"
#include "apps/setuped/ui/devtreeview.h"
#include "apps/setuped/ui/downloaddialog.h"
#include "apps/setuped/ui/setupedmain.h"
#include "apps/setuped/ui/stationprogdialog.h"
#include "apps/setuped/ui/usersform.h"
#include "apps/setuped/ui/valueprompt.h"
#include "apps/setuped/ui/widgetdialogs.h"
#include "platform/presencelock.h"
#include "platform/zvpath.h"
#include "shared/link/setupuserrecord.h"
#include "shared/link/systemsetupfile.h"
#include "shared/link/zvfe.h"
#include "shared/link/zvsettings.h"
#include "shared/plant/blocktrans.h"
#include "shared/services/formini.h"
#include "shared/services/language.h"
#include "tests/setuped/scripteddialogs.h"
#include "tests/setuped/viewoutline.h"
#include "tests/support/clippedtext.h"
#include "tests/support/guiapplication.h"
#include "tests/support/testdatadir.h"
#include "tests/support/testfiles.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The folder is created on demand, and the ending of the name selects the image format. A repeated
// name overwrites the earlier picture, so loops that need all pictures put a counter or mode in
// the name.
void saveShot(QWidget& window, const QString& name) {
    QDir().mkpath(QStringLiteral(SCREENSHOT_FOLDER));
    EXPECT_TRUE(window.grab().save(QStringLiteral(SCREENSHOT_FOLDER "/") + name));
}

// Handling one event can queue others, such as a layout after a show, so several passes are made
// before anything is measured.
void settle() {
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::processEvents();
}

// A plant with the widest numbers the tree gives its nodes: central controls 15 and 16, zones
// 128 and 255 with three-digit device numbers, a diverter with a station, and a building.
void savePlant(const QString& dataFolder, const TLanguage& language) {
    ScriptedDialogs dialogs;
    DeviceTree tree(dialogs, language);
    // The answers are used up in call order, one for each call below that creates a node or
    // changes a type: 16 for the first central control, 128 for its zone, 118 for the diverter,
    // 119 for its station, and so on to 254 for the building. Moving a call gives its number to
    // another node, and the tests then fail to find names such as "Z128 S119".
    dialogs.answer({"16", "128", "118", "119", "15", "255", "120", "254"});
    const SlotIndex cc16 = *tree.newcc();
    const SlotIndex zone128 = *tree.newzone(cc16);
    // A new zone already has a child, which is turned into the wanted type instead of adding one.
    // The diverter likewise has a child once its type is set, so the order of the two changes
    // matters.
    const SlotIndex diverter = tree.children(zone128).front();
    tree.changetype(diverter, 12);
    tree.changetype(tree.children(diverter).front(), 20);
    const SlotIndex cc15 = *tree.newcc();
    const SlotIndex zone255 = *tree.newzone(cc15);
    const SlotIndex station = tree.children(zone255).front();
    tree.changetype(station, 20);
    tree.newbuilding();
    // Coordinates at the ends of their range and a label name of full length.
    const CachedDevice record = tree.getdevice(slotnumber(station));
    const int index = DeviceTree::gfxindex(record);
    // This is a copy; the changes below reach the tree only through storegfx, called with the same
    // type and index.
    gfxdata g = tree.getgfx(record.record.typ, index);
    // A minus sign and four digits make -1000 the widest value used for a coordinate.
    g.pos3dx = -1000;
    g.drehungz = 270;
    for (gfxpoint& p : g.wp)
        p = {-1000, 1000, -999};
    for (gfxpoint& p : g.rs3d)
        p = {-1000, -1000, 1000};
    g.aksposx = g.tagposy = g.groessez = -1000;
    const std::u16string_view label = u"Zentrallabor Haus B 2.OG West";
    // Copies 29 UTF-16 units, 58 bytes, without a terminator. memcpy checks no bounds, so a longer
    // label must still fit into gfxname.
    std::memcpy(g.gfxname, label.data(), label.size() * sizeof(char16_t));
    tree.storegfx(record.record.typ, index, g);
    // An answer left over means that a call above asked less often than planned, and the numbers
    // no longer belong to the intended nodes.
    ASSERT_TRUE(dialogs.answers.empty());
    ASSERT_TRUE(SetupTreeFile(dataFolder, dialogs, language).save(tree));
}

// Starts from the default record and overwrites the fields with wide values, so that the columns
// of the user table are filled. Only the number, destination and name differ between users.
user fullUser(uint16_t n, int32_t dest, const char16_t* name) {
    user u = setupfile::defaultuser(n);
    u.dest = dest;
    u.name = name;
    u.valid = true;
    u.aktiv = true;
    u.dev = 0x8077; // zone 128, station 119
    u.cc = 16;
    u.access = 4711;
    u.group = 12;
    u.mz = 9;
    u.mzdev = 0x8077;
    u.mzstop = 7;
    u.mzstopdev = 0xFF78; // zone 255, station 120
    u.umlgrund = 4;
    u.umlziel = 0x12345678;
    u.destgroup = 99;
    u.destspeed = 99;
    u.destprio = 99;
    u.secrec = 6;
    u.phone = u"+49 511 532-4711";
    u.email = u"zentrallabor.hausb@klinikum-nord.example";
    u.comment = u"Zentrallabor Haus B 2.OG";
    u.sendemail = 1;
    u.pager = 1;
    u.pagernr = u"0171 98765432";
    return u;
}

void saveUsers(const QString& dataFolder) {
    // 0xFD00C005 and 0xFC0000FF exceed the largest int32_t, so they are cast; the bits stay the
    // same and the value turns negative. The record numbers 0 to 3 must differ, or one user would
    // overwrite another.
    const std::vector<user> users{
        fullUser(0, static_cast<int32_t>(0xFD00C005), u"Prof. Dr. Annemarie Schwarzenberger"),
        fullUser(1, 12345678, u"Zentrallabor Haus B 2.OG"),
        fullUser(2, static_cast<int32_t>(0xFC0000FF), u"Notaufnahme Anmeldung West"),
        fullUser(3, 87654321, u"Dr. med. Friedrich-Wilhelm Oberhauser")};
    // All users are written within a single edit of the setup file.
    ASSERT_TRUE(SystemSetupFile::edit(dataFolder, [&](IniDocument& setup) {
        for (const user& u : users)
            setupfile::writeuser(setup, u);
    }));
}

// The setup editor on a PC of a plant with long names and wide numbers, the shipped language
// table, the check's own font.
class ClippedSetupWindows : public ::testing::Test {
  protected:
    // Whether a text fits depends on the font, so it is fixed before any window is built. The
    // derived fixtures inherit this step.
    static void SetUpTestSuite() { pinCheckFont(guiApplication()); }

    // The language comes first, because building and saving the plant both use it. The form
    // settings are pointed at a file in the test folder before a test shows its window, which
    // keeps the settings of the machine out of the result.
    void SetUp() override {
        language.setlangdir(QStringLiteral(ZELVA_PROGRAM_FOLDER));
        language.loadlanguage(0);
        ASSERT_TRUE(language.isloaded());
        TFormIni::setfilename(zvpath::join(data.localDir(), u"ZV20SetupEd.ini"_s));
        savePlant(data.dataDir(), language);
        saveUsers(data.dataDir());
    }

    // Uses EXPECT, so a clipped page is reported under its own name and the remaining pages are
    // still checked.
    static void expectNoneClipped(const QWidget& window, const QString& where) {
        const QList<ClippedText> clipped = clippedTexts(window);
        EXPECT_TRUE(clipped.isEmpty()) << where.toStdString() << ":\n"
                                       << describeAll(clipped).toStdString();
    }

    // Declared first and so destroyed last, after the members that work with its folders.
    TestDataDir data;
    TLanguage language;
    ScriptedDialogs dialogs;
};

TEST_F(ClippedSetupWindows, MainWindow) {
    // Written before TSettings is built, and names the test's data folder together with a long
    // headline for the main window.
    placeFile(zvpath::join(data.localDir(), u"ZV2X.ini"_s),
              "[Directorys]\r\nDatafolder=" + data.dataDir().toUtf8() +
                  "\r\n[Program]\r\nHeadline=Universitaetsklinikum Nord Zentrallabor\r\n");
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZELVA_PROGRAM_FOLDER "/zv20language.zvw"),
                            zvpath::join(data.localDir(), u"zv20language.zvw"_s)));
    // Declared before the window, so the lock is held from before the window is built until after
    // it is gone.
    PresenceLock mainProgram;
    ASSERT_TRUE(mainProgram.hold(data.localDir(), u"ZV20FrontEnd"_s));
    TSettings settings{language};
    TMain main(settings, language, &dialogs);
    main.show();
    settle();
    expectNoneClipped(main, u"main window"_s);
    saveShot(main, u"clip_setupedmain.png"_s);
    main.hide();
}

class ClippedTreeWindows : public ClippedSetupWindows {
  protected:
    void SetUp() override {
        // The base step must run first, since it writes the files that the window is pointed at.
        // The tests look up tree nodes right after this function, so it has to end with the button
        // click that follows showing the window.
        ClippedSetupWindows::SetUp();
        window.setsettings(data.dataDir(), u"Universitaetsklinikum Nord Zentrallabor"_s);
        window.show();
        settle();
        window.Button6->click();
    }
    void TearDown() override { window.hide(); }

    // The assertion ends only this function, not the calling test. Events are run after the
    // selection so that the property form can follow it before the caller looks at it.
    void select(const QString& node) {
        QTreeWidgetItem* item = findItem(*window.TreeView1, node);
        ASSERT_NE(item, nullptr) << node.toStdString();
        window.TreeView1->setCurrentItem(item);
        settle();
    }

    // Built before SetUp has loaded the language, so texts that depend on it are right only after
    // SetUp. As a member of the derived class it is destroyed before the language and dialogs it
    // was given.
    TDevEd window{language, &dialogs};
};

TEST_F(ClippedTreeWindows, TreeWindow) {
    ASSERT_NE(findItem(*window.TreeView1, u"Z128 S119"_s), nullptr);
    // The property form is a window of its own beside the tree, checked on its own below.
    window.propmask().hide();
    expectNoneClipped(window, u"tree window"_s);
    saveShot(window, u"clip_deved.png"_s);
}

// Shows in turn every page of the tab widgets below `page`, sub-pages included, and calls
// `check` with the path of tab texts on each.
void everyPage(QWidget* page, const QString& path,
               const std::function<void(const QString&)>& check) {
    // findChildren also returns tab widgets nested in other tab widgets. Walking up the parents
    // keeps only those that reach `page` before meeting another one; the nested ones are left to
    // the recursion.
    QList<QTabWidget*> inner;
    for (QTabWidget* tabs : page->findChildren<QTabWidget*>()) {
        QWidget* up = tabs->parentWidget();
        while (up != page && !qobject_cast<QTabWidget*>(up))
            up = up->parentWidget();
        if (up == page)
            inner.append(tabs);
    }
    // No tab widget directly below means that this page is a leaf, and only leaves are checked.
    if (inner.isEmpty()) {
        check(path);
        return;
    }
    // Tab widgets side by side are walked one after the other, not in combination: two with 2 and
    // 3 plain pages give 5 checks, not 6.
    for (QTabWidget* tabs : inner)
        for (int n = 0; n < tabs->count(); ++n) {
            // The page must be in front and laid out before its own tab widgets are visited, as a
            // hidden page may not have its final size yet.
            tabs->setCurrentIndex(n);
            settle();
            everyPage(tabs->widget(n), path + u" / "_s + tabs->tabText(n), check);
        }
}

struct FormCase {
    const char16_t* node;
    bool graphics; // the 3D page instead of the node's own page
    const char16_t* shot;
};

TEST_F(ClippedTreeWindows, PropertyFormEveryPage) {
    // The names follow from the numbers answered in savePlant, so the two must be changed
    // together.
    const FormCase cases[] = {
        {u"CC16", false, u"cc"},           {u"Z128 Root", false, u"zone"},
        {u"Z128 S119", false, u"station"}, {u"Z128 W118", false, u"diverter"},
        {u"Zelva", false, u"root"},        {u"Bldg254", false, u"building"},
        {u"Z255 S120", true, u"graphics"},
    };
    TPropMask& form = window.propmask();
    for (const FormCase& c : cases) {
        select(QString::fromUtf16(c.node));
        ASSERT_TRUE(form.isVisible());
        // Selecting a node brings up its own page; the 3D page has to be switched to explicitly.
        if (c.graphics)
            form.PageControl1Change(5);
        settle();
        QWidget* page = form.PageControl1->currentWidget();
        // Starts again at 0 for each node and numbers its pages, as in clip_propmask_station_0.png
        // and clip_propmask_station_1.png.
        int shots = 0;
        everyPage(page, QString::fromUtf16(c.node), [&](const QString& path) {
            expectNoneClipped(form, path);
            saveShot(form,
                     u"clip_propmask_%1_%2.png"_s.arg(QString::fromUtf16(c.shot)).arg(shots++));
        });
    }
}

TEST_F(ClippedSetupWindows, UsersWindow) {
    DeviceCache cache;
    // Opens the file anew on every call, so the cache is filled from what is on disk at that
    // moment. The cache is declared before the window that uses it.
    const auto loadcache = [&] {
        SystemSetupFile file(data.dataDir());
        file.opensetup();
        cache.LoadDeviceCache(file.document());
    };
    TUsers window(language, cache, loadcache);
    window.loadsetup(data.dataDir(), u"Universitaetsklinikum Nord Zentrallabor"_s);
    window.show();
    settle();
    expectNoneClipped(window, u"user table"_s);
    saveShot(window, u"clip_users.png"_s);
    window.hide();
}

TEST_F(ClippedSetupWindows, ValuePromptWithEachTitle) {
    TWert prompt;
    for (const QStringView title : {setupedtexts::askCc, setupedtexts::askZone,
                                    setupedtexts::askBuilding, setupedtexts::askDevice}) {
        // Queued before ask, which blocks in its own event loop; the timer fires inside that loop
        // while the prompt is open. Without the reject at the end, ask would go on waiting for
        // input.
        QTimer::singleShot(0, &prompt, [&] {
            settle();
            expectNoneClipped(prompt, title.toString());
            saveShot(prompt, u"clip_valueprompt.png"_s);
            prompt.reject();
        });
        prompt.ask(title.toString(), u"128"_s, 100, 100);
    }
}

// The boxes that the tree window's errors and questions open, with the longest texts the tree
// sends.
TEST_F(ClippedSetupWindows, TreeMessageBoxes) {
    namespace tx = setupedtexts;
    QWidget owner;
    TWert prompt(&owner);
    WidgetDialogs boxes(&owner, prompt, [] { return QPoint(100, 100); });
    // Has to be called just before the box opens, because the box blocks the caller and the queued
    // check runs inside its event loop.
    const auto checkNextBox = [&](const QString& where) {
        // The text is captured by value. The argument may be a temporary, as in the question loop
        // below, and would be gone by the time the timer fires.
        QTimer::singleShot(0, &owner, [&, where] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr) << where.toStdString();
            settle();
            expectNoneClipped(*box, where);
            saveShot(*box, u"clip_messagebox.png"_s);
            // Closing the box lets the blocked showerror or confirm return, so the loop can go on
            // to the next text.
            box->close();
        });
    };
    // Messages that end in a number, a list of devices or a reason get a sample appended, so the
    // box is measured with the complete text.
    const QStringList errors{language.gettext(tx::ccRange) + u"16"_s,
                             language.gettext(tx::deleteBelowFirst),
                             language.gettext(tx::allCcsUsed),
                             language.gettext(tx::tableFull),
                             language.gettext(tx::notSavedUsedTwice) + u"Z128 S119, Z255 S120"_s,
                             language.gettext(tx::notSaved) + u"Permission denied"_s,
                             language.gettext(tx::notLoaded) + u"[CC16-Zone128-Dev119]"_s,
                             language.gettext(tx::loadFailed) +
                                 u"the file is locked by another program"_s,
                             language.gettext(tx::buildingRange),
                             language.gettext(tx::tooManyChildren)};
    for (const QString& text : errors) {
        checkNextBox(text);
        boxes.showerror(text);
    }
    for (const int question : {tx::saveChanges, tx::discardAndLoad}) {
        checkNextBox(language.gettext(question));
        boxes.confirm(language.gettext(question));
    }
}

class ClippedTransferWindows : public ClippedSetupWindows {
  protected:
    void SetUp() override {
        ClippedSetupWindows::SetUp();
        // The files must already exist here, so the base step comes first. users received only the
        // folder when it was built and reads the setup now.
        ASSERT_TRUE(link.init(data.dataDir(), LinkMode::Viewer));
        users.loadsetup();
    }

    TZVFE link;
    TSetup users{data.dataDir(), language};
};

TEST_F(ClippedTransferWindows, LoadFromCcInBothModes) {
    TBlockTrans blocks{link};
    // The callback answers with 65535, the largest uint16_t, so that a number shown from it has
    // its full five digits.
    SetupDownload download{link, blocks, users, [](uint8_t, uint8_t) { return uint16_t{65535}; }};
    TDownload window(download, language, [](const QString&) { return true; });
    properties settings{};
    for (const int mode : {0, 1}) {
        ASSERT_TRUE(window.ShowDownload(mode, settings));
        // Three digits fill the box; it is set after ShowDownload so that preparing the mode
        // cannot replace it.
        window.Edit1->setValue(254);
        window.show();
        settle();
        expectNoneClipped(window, u"download mode %1"_s.arg(mode));
        saveShot(window, u"clip_download_%1.png"_s.arg(mode));
        window.hide();
    }
}

TEST_F(ClippedTransferWindows, ProgramStations) {
    // The callbacks accept every block and report it as sent, so the programmer can be built
    // without a station answering.
    StationProgrammer programmer(
        users, link.statusfiles(), [](const blockrecord&) { return true; },
        [] { return BlockSendStatus::Sent; });
    // Must outlive the window, because the callback hands out a reference to the document inside
    // it.
    SystemSetupFile file(data.dataDir());
    file.opensetup();
    TProgStatNames window(programmer, language,
                          [&]() -> const IniDocument& { return file.document(); });
    window.show();
    settle();
    expectNoneClipped(window, u"program stations"_s);
    saveShot(window, u"clip_stationprog.png"_s);
    window.hide();
}

} // namespace
