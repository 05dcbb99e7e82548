#pragma once

#include "shared/link/comport.h"
#include "shared/model/zvdirectorys.h"

#include <QString>

#include <array>
#include <cstdint>

// Which entry of properties::passwords is which.
enum PasswordIndex : int {
    password0 = 0,       // first configurable password, [Program] password0 of the setup file
    password1 = 1,       // second configurable password, [Program] password1
    servicePassword = 2, // the installation's service password, [Program] password2
};

// Bits of properties::changes, set by a save of the settings dialog.
enum SettingsChange : uint16_t {
    otherSettingsChanged = 0x0001,
    // The zone table, the online state or the shared data folder: the plant link must reopen.
    linkSettingsChanged = 0x0002,
};

// The system settings of one program, filled from "ZV2X.ini" and the setup file by TSettings.
// Every program keeps one and hands out copies. No file stores this record as bytes: it lives
// in memory only and owns its texts. A new record is empty (texts empty, numbers 0) apart from
// the SMTP port.
//
// Zone tables have 256 entries; index 0 stands for no zone, zones 1 to 255 are read and written,
// the zone rules use 1 to 254.
struct properties {
    static constexpr int tableSize = 256;

    std::array<ComPort, tableSize> com{}; // serial port of zone n on this PC
    std::array<uint8_t, tableSize> cc{};  // central control of zone n
    uint8_t language = 0;
    QString headline;
    zvdirectorys dirs; // dbdir is "none" when there is no shared data folder
    QString release;   // version of the program that last saved the settings
    // Compared passwords are held in their stored form (passwordcheck.h): a salted hash, or a
    // plain text from a file written before hashing or a built-in default. Compare them only
    // through passwordMatches().
    std::array<QString, 3> passwords;
    QString masterpassword; // also accepted wherever the three are
    QString smtpserver;
    QString smtpuser;
    QString smtppwd; // plain in memory; coded in the file (smtppassword.h)
    QString smtpsendemail;
    QString smtpsendname;
    QString errormailadr;
    QString errormailtxt;
    QString pagernr;
    QString pagermsg;
    // Started with the main program: the history viewer, the programming handset, the 3D view.
    std::array<bool, 3> autostart{};
    bool onlinepc = false;
    uint16_t changes = 0; // SettingsChange bits of the last save of the program's run
    bool exists = false;  // the settings were saved at least once on this PC
    bool remote = false;
    bool setclock = false;
    bool setTAN = false;
    bool transparent = false;
    std::array<uint8_t, tableSize> zv13zone{}; // line mode of the gateway per zone
    uint8_t errormail = 0;                     // not 0: error mails on
    uint8_t errorpager = 0;                    // not 0: pager messages on
    // Read only on the online PC; a PC that never was one still names the usual port.
    int32_t smtpport = 25;
    // Whether a mail server's certificate must be valid for the mail to be sent over TLS.
    bool smtpverifycert = true;
    bool swcancel = false;
    bool morvekcount = false;
    int32_t trtimeerror = 0; // plant-wide transport time limit in minutes
    std::array<bool, tableSize> modul{};
};
