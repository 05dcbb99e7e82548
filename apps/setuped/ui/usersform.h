#pragma once

#include "shared/link/zvsetup.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class PlacementKeeper;
class DeviceCache;
class QAction;
class QMenu;
class QMenuBar;
class QPrinter;
class QTableWidget;
class QTableWidgetItem;
class TLanguage;
class UsersGrid;

// The user table window: the users of the plant in a grid of 1024 rows, every edit taken back
// into the users in memory at once; Sort and Save writes them into the setup file. Export as
// CSV or spreadsheet, print, and the entries of the download and the station programming.
//
// The window holds the users in memory (TSetup) for the whole editor: the main window loads
// them at its first showing, and the download merges the users it got into setup() and then
// calls refill().
class TUsers : public QDialog {
    Q_OBJECT

  public:
    static constexpr char16_t placementName[] = u"Users";

    // `loadcache` fills the device cache from the setup file as last saved.
    TUsers(const TLanguage& language, DeviceCache& cache, std::function<void()> loadcache,
           QWidget* parent = nullptr);
    ~TUsers() override;

    // The users of the setup file in that data folder ("none": no folder, nothing is read or
    // written); the headline goes into the caption and the printout. The main window calls it
    // once, at its first showing: it replaces the users in memory, so a setup() taken before
    // refers to the old ones.
    void loadsetup(const QString& dataFolder, const QString& headline);
    TSetup& setup() { return *m_setup; }
    UsersGrid& grid() { return *m_grid; }

    // Reads the users in memory into the grid again, with the station names of the setup file
    // as last saved.
    void refill();

    // What menu Load From CC and menu Program Stations start; without one the entry is off.
    // The grid is refilled after Load From CC returns; a download that ends later refills it
    // itself.
    void setloadfromcc(std::function<void()> start);
    void setprogramstations(std::function<void()> start);

    // Menu Sort and Save; an error box names the reason when the file was not written.
    bool sortandsave();
    // Users edited or downloaded and not saved yet.
    bool changed() const { return m_setup && m_setup->userschanged(); }
    // The exports and the printout without their file and print dialogs; false (0 pages) with
    // the reason in `error`.
    bool exportcsv(const QString& path, QString* error = nullptr);
    bool exportxlsx(const QString& path, QString* error = nullptr);
    int printto(QPrinter& printer, QString* error = nullptr);
    int printtopdf(const QString& path, QString* error = nullptr);

    QMenuBar* MainMenu;
    QMenu* FileMenu;
    QAction* SortAndSave;
    QAction* LoadFromCc;
    QAction* ProgramStations;
    QAction* Quit;
    QMenu* ExportMenu;
    QAction* ExportCsv;
    QAction* ExportExcel;
    QAction* Print;
    QTableWidget* Grid;

    // Closing saves the window's placement; the users stay in memory as edited.
    void done(int result) override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void settexts();
    // Every row as the grid logic holds it, after a fill.
    void showall();
    void showrow(int n);
    void cellchanged(QTableWidgetItem* item);
    void exportdialog(bool spreadsheet);
    void printdialog();
    std::vector<int> columnwidths() const;

    const TLanguage& m_language;
    DeviceCache& m_cache;
    std::function<void()> m_loadcache;
    std::unique_ptr<TSetup> m_setup;
    std::unique_ptr<UsersGrid> m_grid;
    QString m_dataFolder;
    QString m_headline;
    std::function<void()> m_loadfromcc;
    std::function<void()> m_programstations;
    bool m_activated = false;
    PlacementKeeper* m_placement = nullptr;
    bool m_showing = false;
};
