#pragma once

#include "shared/model/zvdirectorys.h"

#include <QString>

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

// A device the station alert watches: its id (zone in the high byte, address in the low byte)
// and the bits of status byte 3 that raise the alert (only the low byte counts).
struct AlertDevice {
    int16_t id = -1;
    uint16_t bits = 0;
    friend bool operator==(const AlertDevice&, const AlertDevice&) = default;
};

// The station panel's settings as every part of it takes them.
struct PanelOptions {
    static constexpr int maxDestinations = 512;
    static constexpr int maxAlertDevices = 128;
    static constexpr int gridColumns = 50;
    static constexpr int autoConfirmDefault = 48;

    zvdirectorys dirs; // dbdir: "none" when not set
    // Kept and saved; nothing in the panel asks for it. A salted hash (passwordcheck.h), or the
    // plain text of a file written before hashing, which the next save stores hashed.
    QString password;
    QString statname = QStringLiteral(" - ");
    uint8_t language = 255;
    int32_t timeout = 0;                          // read and written back only
    int32_t autoconfirmtime = autoConfirmDefault; // hours
    // The panel's own stations, without the file's closing -1.
    std::vector<int32_t> destinations;
    // Without the file's closing id -1.
    std::vector<AlertDevice> alertdevices;
    // Entry 2c + g: column c shown in grid g (0 "Send", 1 "Arrived").
    std::array<bool, 2 * gridColumns> visible;
    bool extconfirm = false;
    bool autoconfirm = false;
    uint8_t modulport = 0; // serial port of the customer reading module; 0 = off
    int32_t fairoffset = 0;

    PanelOptions() { visible.fill(true); }
    bool columnvisible(int column, int grid) const {
        return column >= 0 && column < gridColumns && visible[2 * column + grid];
    }
};

// An alert device id is made only of a zone 0 to 254 and an address 0 to 254.
bool validAlertDevice(int32_t zone, int32_t address);

// Panel2X.ini of the local data directory.
QString panelOptionsPath(const QString& localdir);

// Reads the file into options (directories other than the data folder stay as they are). A
// missing file gives the defaults. Entries of the device list whose zone or address is 255 are
// dropped and counted in the log category "zelva.panel".
void readPanelOptions(const QString& path, PanelOptions& options);
// Writes every key of the file under its lock, keeping what other keys it holds. False with the
// reason in `error` when it could not be written; the file is then unchanged.
bool writePanelOptions(const QString& path, const PanelOptions& options, QString* error = nullptr);

// TOptions' store: one set of values that the dialog changes and every other part copies.
// getoptions and setoptions may be called from any thread.
class TOptions {
  public:
    // Takes the program folder and the local data directory from the data-folder rule, unless
    // they are set already.
    void takefolders();
    // takefolders, then reads the file; then loads the language of the options (255: the one
    // the language table has loaded).
    void loadoptions();
    void readoptions();
    bool writeoptions(QString* error = nullptr);
    PanelOptions getoptions() const;
    void setoptions(const PanelOptions& options);

  private:
    mutable std::mutex m_mutex;
    PanelOptions m_options; // guarded by m_mutex
};
