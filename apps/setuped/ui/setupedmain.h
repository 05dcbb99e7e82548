#pragma once

#include "apps/setuped/devicecache.h"
#include "apps/setuped/ui/deved.h"
#include "platform/presencelock.h"
#include "shared/link/mainprogramwatch.h"
#include "shared/link/properties.h"
#include "shared/services/ui/modalboxwatch.h"

#include <QWidget>

class PlacementKeeper;
class QLabel;
class QPushButton;
class QTimer;
class TLanguage;
class TSettings;
class TUsers;
class TreeDialogs;

// The setup editor's main window: a small launcher for the tree window and the user table, the
// holder of the device cache, and the watch on the main program: once a second it probes for the
// main program, ends the editor at the fifth probe in a row without it, and tells the tree window
// whether the 3D view runs.
// Closing it ends the program; unsaved changes of the tree and of the user table are offered
// for saving first.
//
// While it exists it holds the presence "ZV20SetupEd", by which the 3D view knows that the
// editor runs.
class TMain : public QWidget {
    Q_OBJECT

  public:
    static constexpr int timerInterval = 1000;

    // How long the question about unsaved changes waits for a user at the PC once the main
    // program is gone, before the editor ends without saving.
    static constexpr std::chrono::milliseconds unsavedQuestionGrace{60000};

    // `dialogs` answers the tree's questions in place of prompts and message boxes (tests).
    TMain(TSettings& settings, TLanguage& language, TreeDialogs* dialogs = nullptr,
          std::chrono::milliseconds questionGrace = unsavedQuestionGrace);
    ~TMain() override;

    // The settings as read on the first showing.
    const properties& settings() const { return m_properties; }
    TDevEd& deved() { return m_deved; }
    bool presenceheld() const { return m_presenceheld; }

    // Fills the device cache from the setup file.
    void LoadDeviceCache();
    DeviceCache& devicecache() { return m_cache; }
    // The user table, holder of the users in memory.
    TUsers& users() { return *m_users; }

    QLabel* Label1;
    QPushButton* Button1; // Edit System Setup
    QPushButton* Button2; // Edit Users
    QTimer* Timer1;

    // The timer's work, for tests that do not wait for it.
    void Timer1Timer();

  Q_SIGNALS:
    // The window closed for good: the program ends.
    void ended();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void firstactivation();
    void settexts();

    TSettings& m_settings;
    TLanguage& m_language;
    properties m_properties;
    PresenceLock m_presence;
    bool m_presenceheld = false;
    DeviceCache m_cache;
    TDevEd m_deved;
    TUsers* m_users;
    bool m_activated = false;
    PlacementKeeper* m_placement = nullptr;
    MainProgramWatch m_mainProgram;
    // Closes a box of the program's own once the main program is gone.
    ModalBoxWatch m_modalBoxes;
};
