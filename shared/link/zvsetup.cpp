/*
 * Keeps the users and devices of the setup file in two in-memory tables and answers lookups from
 * them. Each load opens the file through readable(), which decides whether the fill functions may
 * rebuild the tables. setuser changes one slot in memory only; saveusers packs, sorts and writes
 * the users back. m_held links these steps: a slot is written only if it was loaded, stored or
 * filled by packing.
 */
#include "shared/link/zvsetup.h"

#include "shared/link/setupdevicerecord.h"
#include "shared/link/setupindex.h"
#include "shared/link/setuplog.h"
#include "shared/link/setupuserrecord.h"
#include "shared/services/language.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int lastUser = userCount - 1;
constexpr int deviceSlots = 1024;
// Index entries past this one are not looked at: slot 0 stays the empty record.
constexpr int lastIndexEntry = deviceSlots - 1;
// Sections of lower types are central controls, zones, buildings, blowers and the tree's own
// nodes, not devices of the plant.
constexpr int32_t lastNodeType = 10;
// Lies outside the slots 0 to 1023, so a caller can tell by the number that nothing was found.
constexpr uint16_t absentUserNumber = 65535;
// Destinations whose low 24 bits are all set stand for any destination.
constexpr uint32_t anyDestination = 0x00FFFFFF;

// The plant's fixed destinations and the language texts that name them.
constexpr std::pair<int32_t, int> fixedDestinations[] = {
    {0xEFE0, 157},
    {0xEFF0, 160},
    {0xEFF1, 158},
    {0xEFF2, 159},
};

// Makes any number usable as an index: -1 becomes 0 and 1024 becomes 1023.
int slotOf(int n) { return std::clamp(n, 0, lastUser); }

} // namespace

// m_slotOfDevice has an entry for each 16-bit device id, so an id indexes it without a range
// check; 0 means the device is not in the table.
TSetup::TSetup(const QString& dataFolder, const TLanguage& language)
    : m_dataFolder(dataFolder), m_language(language), m_users(userCount), m_held(userCount, false),
      m_devices(deviceSlots), m_slotOfDevice(65536, 0) {
    for (int n = 0; n < userCount; ++n)
        m_users[n] = setupfile::defaultuser(static_cast<uint16_t>(n));
}

bool TSetup::readable(SystemSetupFile& file, SetupFileState& state) const {
    state = file.opensetup();
    if (state == SetupFileState::Loaded || state == SetupFileState::Missing)
        return true;
    qCWarning(lcSetup).noquote()
        << QStringLiteral("%1 Keeping the %2 user slot(s) and the devices loaded before.")
               .arg(file.lasterror())
               .arg(m_count);
    return false;
}

SetupFileState TSetup::loadsetup() {
    SystemSetupFile file(m_dataFolder);
    SetupFileState state;
    if (readable(file, state)) {
        fillusers(file.document());
        filldevices(file.document());
    }
    return state;
}

SetupFileState TSetup::loadusers() {
    SystemSetupFile file(m_dataFolder);
    SetupFileState state;
    if (readable(file, state))
        fillusers(file.document());
    return state;
}

SetupFileState TSetup::loaddevices() {
    SystemSetupFile file(m_dataFolder);
    SetupFileState state;
    if (readable(file, state))
        filldevices(file.document());
    return state;
}

void TSetup::fillusers(const IniDocument& setup) {
    m_count = 0;
    m_userschanged = false;
    for (int n = 0; n < userCount; ++n) {
        user record = setupfile::defaultuser(static_cast<uint16_t>(n));
        m_held[n] = setupfile::readuser(setup, record);
        // readuser works on `record` in place, so a slot it turns down gets a fresh default
        // instead.
        m_users[n] =
            m_held[n] ? std::move(record) : setupfile::defaultuser(static_cast<uint16_t>(n));
        // The last valid slot decides: valid users in slots 0, 1 and 5 give a count of 6.
        if (m_users[n].valid)
            m_count = n + 1;
    }
}

void TSetup::filldevices(const IniDocument& setup) {
    std::fill(m_devices.begin(), m_devices.end(), zvdevice{});
    std::fill(m_slotOfDevice.begin(), m_slotOfDevice.end(), 0);
    int slot = 0;
    for (int n = 1; n <= lastIndexEntry; ++n) {
        const QString section = setupfile::readdevindex(setup, n);
        if (section == setupfile::indexEnd)
            return;
        // A skipped section uses up an index entry but no slot: types 12, 3 and 15 in entries 1 to
        // 3 fill slots 1 and 2. So `slot` never passes lastIndexEntry.
        if (setupfile::readsectiontyp(setup, section) <= lastNodeType)
            continue;
        ++slot;
        m_devices[slot] = setupfile::readdevice(setup, section);
        m_slotOfDevice[m_devices[slot].devnr] = static_cast<uint16_t>(slot);
    }
    // Reached only when no "End" came within the 1023 entries. If the next one is not "End"
    // either, a devindexcount of 1031 gives 1030 listed and 7 not loaded.
    if (setupfile::readdevindex(setup, lastIndexEntry + 1) == setupfile::indexEnd)
        return;
    const int listed = setupfile::devindexcount(setup) - 1;
    qCWarning(lcSetup).noquote()
        << QStringLiteral("The device index lists %1 node sections; the %2 after entry %3 "
                          "are not loaded.")
               .arg(listed)
               .arg(listed - lastIndexEntry)
               .arg(lastIndexEntry);
}

user TSetup::getuser(int n) const { return m_users[slotOf(n)]; }

void TSetup::setuser(int n, const user& record) {
    const int slot = slotOf(n);
    m_users[slot] = record;
    m_users[slot].usrnr = static_cast<uint16_t>(slot);
    m_held[slot] = true;
    m_count = std::max(m_count, slot + 1);
    m_userschanged = true;
}

bool TSetup::saveusers(QString* error) {
    int count = 0;
    for (int n = 0; n < userCount; ++n) {
        if (!m_users[n].valid)
            continue;
        // With valid users in slots 0, 2 and 3, slot 2 is copied to 1 and slot 3 to 2. Slot 3
        // keeps its old content but loses its valid flag below; being held, it is still passed to
        // writeuser.
        if (n != count)
            m_users[count] = m_users[n];
        m_held[count] = true;
        ++count;
    }
    m_count = count;
    for (int n = count; n < userCount; ++n)
        m_users[n].valid = false;
    // Picks the smallest remaining destination for each place in turn, the first of equals,
    // so users of one destination come out in the order the plant has always given them.
    const auto key = [](const user& u) { return static_cast<uint32_t>(u.dest); };
    for (int place = 0; place < count; ++place) {
        int smallest = place;
        for (int n = place + 1; n < count; ++n) {
            if (key(m_users[n]) < key(m_users[smallest]))
                smallest = n;
        }
        // This swap is not stable: destinations 5a, 5b, 3 become 3, 5b, 5a. A stable sort would
        // number users of one destination differently.
        std::swap(m_users[place], m_users[smallest]);
    }
    // Packing and swapping carry the old numbers along, so renumbering must follow both and
    // precede the write.
    for (int n = 0; n < userCount; ++n)
        m_users[n].usrnr = static_cast<uint16_t>(n);
    const bool saved = SystemSetupFile::edit(
        m_dataFolder,
        [this](IniDocument& setup) {
            for (int n = 0; n < userCount; ++n) {
                if (m_held[n])
                    setupfile::writeuser(setup, m_users[n]);
            }
        },
        error);
    // After a failed write the flag stays as it was, while the slots in memory remain packed and
    // renumbered.
    if (saved)
        m_userschanged = false;
    return saved;
}

user TSetup::finduser(const user& templ) const {
    for (const user& u : m_users) {
        if (u.valid && u.dest == templ.dest && u.dev == templ.dev)
            return u;
    }
    // Runs only when no slot matched exactly. The mask ignores the top byte, so 0x00FFFFFF and -1
    // both pass as any destination.
    for (const user& u : m_users) {
        if (!u.valid || u.access != templ.access ||
            (static_cast<uint32_t>(u.dest) & anyDestination) != anyDestination)
            continue;
        if ((u.group == 255 && u.dev == templ.dev) || u.group == templ.group)
            return u;
    }
    return setupfile::defaultuser(absentUserNumber);
}

user TSetup::getuserbydest(int32_t dest) const {
    for (const user& u : m_users) {
        if (u.valid && u.dest == dest)
            return u;
    }
    return setupfile::defaultuser(absentUserNumber);
}

QString TSetup::getdevname(int32_t dest) const {
    for (const user& u : m_users) {
        if (u.valid && u.dest == dest)
            return QString::fromStdU16String(u.name);
    }
    for (const auto& [fixed, text] : fixedDestinations) {
        if (dest == fixed)
            return m_language.gettext(text);
    }
    return u'#' + QString::number(static_cast<uint32_t>(dest), 16).toUpper();
}

user TSetup::getuserbydev(uint16_t device) const {
    for (const user& u : m_users) {
        if (u.dev == device)
            return u;
    }
    return setupfile::defaultuser(absentUserNumber);
}

bool TSetup::getdevice(uint16_t id, zvdevice& record) const {
    // filldevices starts at slot 1, so an unknown id leads to the zeroed record in slot 0.
    const uint16_t slot = m_slotOfDevice[id];
    record = m_devices[slot];
    return slot != 0;
}
