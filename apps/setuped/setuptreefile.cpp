/*
 * Moves the device tree between memory and the system setup file. Loading walks the device index,
 * reads each listed section according to its node type and offers it to the tree; a section that
 * is not taken is kept by name. Saving names the sections of the nodes in display order, refuses
 * when names collide, and then writes index and records in one edit of the file. The kept names
 * link the two directions: load() adds them, save() checks them against the nodes and lists them
 * again.
 */
#include "apps/setuped/setuptreefile.h"

#include "apps/setuped/devicetree.h"
#include "apps/setuped/setupedtexts.h"
#include "shared/link/devicetypes.h"
#include "shared/link/settingsfiles.h"
#include "shared/link/setupccrecords.h"
#include "shared/link/setupdevicerecord.h"
#include "shared/link/setupgfxrecord.h"
#include "shared/link/setupindex.h"
#include "shared/link/systemsetupfile.h"
#include "shared/model/deviceid.h"
#include "shared/services/language.h"

#include <QSet>

using namespace setupfile;

namespace {

// How many refused sections an error box names before it only counts the rest.
constexpr int namedSections = 8;

// Built from the central control number and the zone and address parts of devnr, so two nodes that
// agree in these would share one section. save() checks for such clashes before it writes.
QString sectionof(const zvdevice& record) {
    return sectionname(record.cc, deviceZone(record.devnr), deviceAddress(record.devnr));
}

// What the save writes for one node, in display order.
struct NodeSection {
    QString name;
    SlotIndex slot;
};

std::vector<NodeSection> nodesections(const DeviceTree& tree) {
    std::vector<NodeSection> sections;
    for (SlotIndex slot : tree.displayorder()) {
        const zvdevice record = tree.getdevice(slotnumber(slot)).record;
        if (record.typ == devicetypes::root || record.typ == devicetypes::placeholder)
            continue;
        sections.push_back({sectionof(record), slot});
    }
    return sections;
}

// Type and numbers of a central control or zone come from the node's record and are put over those
// in the detail record, so the contents agree with the section's name. Graphics are looked up by
// zone number for a zone and by slot number for other devices; a central control gets none
// written.
void writenode(IniDocument& setup, const DeviceTree& tree, const NodeSection& node) {
    const zvdevice record = tree.getdevice(slotnumber(node.slot)).record;
    if (record.typ == devicetypes::centralControl) {
        zvCC cc = tree.getcc(record.cc);
        cc.typ = ccNodeType;
        cc.cc = record.cc;
        writecc(setup, cc);
    } else if (record.typ == devicetypes::zone) {
        const uint8_t number = deviceZone(record.devnr);
        zvZone zone = tree.getzone(number);
        zone.typ = zoneNodeType;
        zone.cc = record.cc;
        zone.zone = number;
        writezone(setup, zone);
        writegfx(setup, node.name, tree.getgfx(devicetypes::zone, number));
    } else {
        writedevice(setup, record);
        writegfx(setup, node.name, tree.getgfx(record.typ, slotnumber(node.slot)));
    }
}

// Ten names come out as the first eight followed by " (+2)"; up to eight are listed in full.
QString namelist(const QStringList& names) {
    QString text = names.mid(0, namedSections).join(QStringLiteral(", "));
    if (names.size() > namedSections)
        text += QStringLiteral(" (+%1)").arg(names.size() - namedSections);
    return text;
}

} // namespace

SetupTreeFile::SetupTreeFile(const QString& dataFolder, TreeDialogs& dialogs,
                             const TLanguage& language)
    : m_dataFolder(dataFolder), m_dialogs(dialogs), m_language(language) {}

bool SetupTreeFile::reachable() {
    // Without a data folder the file's name would be relative to whatever the current
    // directory is.
    return !m_dataFolder.isEmpty() && m_dataFolder != QStringView(settingsfiles::noFolder);
}

void SetupTreeFile::fail(int textnumber, const QString& reason) {
    m_dialogs.showerror(m_language.gettext(textnumber) + reason);
}

bool SetupTreeFile::load(DeviceTree& tree) {
    if (!reachable()) {
        fail(setupedtexts::loadFailed, m_dataFolder);
        return false;
    }
    SystemSetupFile file(m_dataFolder);
    const SetupFileState state = file.opensetup();
    // A missing file goes on to the load below, while other failures return before beginload() has
    // touched the tree.
    if (state != SetupFileState::Loaded && state != SetupFileState::Missing) {
        fail(setupedtexts::loadFailed, file.lasterror());
        return false;
    }
    const IniDocument& setup = file.document();
    tree.beginload();
    QStringList refused;
    for (int n = 1;; ++n) {
        const QString section = readdevindex(setup, n);
        if (section == indexEnd)
            break;
        // Stays false when the section is absent, is a placeholder or the root, or is turned down
        // by the tree; these cases are treated alike below.
        bool taken = false;
        if (setup.findSection(section) >= 0) {
            const int32_t kind = readsectiontyp(setup, section);
            if (kind == ccNodeType)
                taken = tree.loadcc(readcc(setup, section));
            else if (kind == zoneNodeType)
                taken = tree.loadzone(readzone(setup, section), readgfx(setup, section));
            else if (kind != devicetypes::placeholder && kind != devicetypes::root)
                taken = tree.loaddevice(readdevice(setup, section), readgfx(setup, section));
        }
        if (!taken) {
            tree.keepsection(section);
            refused.append(section);
        }
    }
    tree.finishload();
    // Refused sections are reported but do not fail the load, as the tree holds the rest.
    if (!refused.isEmpty())
        fail(setupedtexts::notLoaded, namelist(refused));
    return true;
}

bool SetupTreeFile::save(DeviceTree& tree) {
    if (!reachable()) {
        fail(setupedtexts::notSaved, m_dataFolder);
        return false;
    }
    // This check and the one on kept sections come before the edit, so a refusal leaves the file
    // unchanged.
    if (const QString names = tree.clashnames(); !names.isEmpty()) {
        fail(setupedtexts::notSavedUsedTwice, names);
        return false;
    }
    const std::vector<NodeSection> sections = nodesections(tree);
    // A node written into a section that the last load could not take would overwrite it.
    QSet<QString> written;
    for (const NodeSection& node : sections)
        written.insert(node.name);
    QStringList overwritten;
    for (const QString& kept : tree.keptsections())
        if (written.contains(kept))
            overwritten.append(kept);
    if (!overwritten.isEmpty()) {
        fail(setupedtexts::notSavedUsedTwice, namelist(overwritten));
        return false;
    }

    QString error;
    const bool saved = SystemSetupFile::edit(
        m_dataFolder,
        [&](IniDocument& setup) {
            writesetupversion(setup);
            int n = 0;
            for (const NodeSection& node : sections) {
                writedevindex(setup, node.name, ++n);
                writenode(setup, tree, node);
            }
            // Kept sections continue the numbering behind the nodes: three nodes and two kept
            // sections take entries 1 to 5. Just their index entries are written here, not their
            // contents.
            for (const QString& kept : tree.keptsections())
                writedevindex(setup, kept, ++n);
            // An empty tree ends the index at once, or the old one would come back on loading.
            if (n == 0)
                setup.writeString(deviceIndexSection.toString(), QStringLiteral("Dev0001"),
                                  indexEnd.toString());
        },
        &error);
    if (!saved) {
        fail(setupedtexts::notSaved, error);
        return false;
    }
    // Reached only after a successful edit, so a failed save does not mark the tree saved.
    tree.setsaved();
    return true;
}
