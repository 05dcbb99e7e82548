#pragma once

#include "apps/setuped/downloaddecoder.h"
#include "shared/link/properties.h"
#include "shared/link/systemsetupfile.h"
#include "shared/link/zvfe.h"

#include <QObject>

#include <functional>
#include <memory>

class QWidget;
class SetupDownload;
class StationProgrammer;
class TBlockTrans;
class TDownload;
class TLanguage;
class TProgStatNames;
class TSetup;

// What Load from CC and Program Stations need in the setup editor: the plant link (as a viewer)
// with its block transfer, the download and the station programming, and their two windows.
// The main window makes one once it has read the settings and wires the menus to it.
class DownloadWindows : public QObject {
    Q_OBJECT

  public:
    struct Hooks {
        download::FindDevice finddevice;
        std::function<void()> setupsaved;            // reload the tree (asking first)
        std::function<void()> usersmerged;           // refill the users grid
        std::function<bool(const QString&)> confirm; // Yes/No question
    };

    // Opens the plant link on the settings' data folder.
    DownloadWindows(TLanguage& language, TSetup& users, const properties& settings, Hooks hooks,
                    QWidget* parent);
    ~DownloadWindows() override;

    // The windows, modal; each returns when its window closes, while a download or a run that
    // was started goes on.
    void loadsetup();
    void loadusers();
    void programstations();

    TDownload& downloadwindow() { return *m_downloadwindow; }
    TProgStatNames& stationwindow() { return *m_stationwindow; }

  private:
    void showdownload(int mode);

    properties m_settings;
    Hooks m_hooks;
    TZVFE m_link;
    std::unique_ptr<TBlockTrans> m_blocks;
    std::unique_ptr<SetupDownload> m_download;
    std::unique_ptr<StationProgrammer> m_programmer;
    SystemSetupFile m_setupfile;
    TDownload* m_downloadwindow;
    TProgStatNames* m_stationwindow;
};
