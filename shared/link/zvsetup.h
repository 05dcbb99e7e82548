#pragma once

#include "shared/link/systemsetupfile.h"
#include "shared/model/zvdevice.h"
#include "shared/model/zvuser.h"

#include <QString>

#include <cstdint>
#include <vector>

class TLanguage;

// The users and devices of the setup file in memory, so that programs look them up without
// reading the file again: 1024 user slots (slot n holds user n) and up to 1023 device records
// in the order of the device index, with a map from device id to slot.
//
// Loaded on the GUI thread at start and again whenever the setup may have changed (unattended
// programs every 15 minutes); a load that cannot read the file keeps the tables it had and
// logs why. The tables carry no locks.
class TSetup {
  public:
    TSetup(const QString& dataFolder, const TLanguage& language);

    // Users, then devices, from one reading of the file. Missing: both tables are empty.
    // Unreadable or FolderMissing: both tables stay as they were.
    SetupFileState loadsetup();
    // Every user slot of the file: a slot that is absent or not valid is passed over, not the end
    // of the users, so that the user table shows, and its save keeps, a user behind a gap.
    SetupFileState loadusers();
    // The sections of the device index up to its "End" (1023 at most) whose `typ` is above 10,
    // the plant's devices, into slots 1, 2, ...; a device id listed twice maps to the later one.
    SetupFileState loaddevices();

    // Slots past the last are the last; below 0, the first.
    user getuser(int n) const;
    // Stores the record as user n and counts the slots up to it as used.
    void setuser(int n, const user& record);
    // The slots from 0 up to the last one that holds a valid user.
    int usercount() const { return m_count; }
    // A user was stored since the users were last loaded or saved.
    bool userschanged() const { return m_userschanged; }
    // Packs the valid users to the front, orders them by destination (as unsigned numbers, so
    // none comes last), numbers them by slot and writes them into the setup file under its
    // lock. A slot the file does not hold as that user (absent, or numbered otherwise) and that
    // nothing was stored in is not written, so its section stays as it was. False, with the reason
    // in `error`, when the file could not be written; nothing is written when it is there but could
    // not be read.
    bool saveusers(QString* error = nullptr);

    // The lookups by destination look at the valid users only: an invalid slot is passed over,
    // so a user behind a gap is still found. Where none fits: the record of an absent user
    // numbered 65535.
    //
    // The user with the template's destination and device; else the one with its access code
    // whose destination reads "any" (low 24 bits set) and that is in its group, or without a
    // group at its device.
    user finduser(const user& templ) const;
    user getuserbydest(int32_t dest) const;
    user finduserbydest(int32_t dest) const { return getuserbydest(dest); }
    // The name of the user with the destination; the plant's fixed destinations by their
    // language texts; else "#" and the number in hexadecimal.
    QString getdevname(int32_t dest) const;

    // The first of all 1024 slots, valid or not, whose user has the device; none: the absent
    // user numbered 65535.
    user getuserbydev(uint16_t device) const;
    user finduserbydev(uint16_t device) const { return getuserbydev(device); }

    // The device's record; false, and an all-zero record, when the device is not in the table.
    bool getdevice(uint16_t id, zvdevice& record) const;

  private:
    void fillusers(const IniDocument& setup);
    void filldevices(const IniDocument& setup);
    // The state of the file; false (after logging) when the tables must stay as they are.
    bool readable(SystemSetupFile& file, SetupFileState& state) const;

    QString m_dataFolder;
    const TLanguage& m_language;
    std::vector<user> m_users;
    // The slot holds what was loaded from the file or stored by setuser, so it may be written.
    std::vector<bool> m_held;
    bool m_userschanged = false;
    int m_count = 0;
    std::vector<zvdevice> m_devices;
    std::vector<uint16_t> m_slotOfDevice;
};
