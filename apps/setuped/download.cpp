/*
 * Runs a download as steps driven by a timer. start checks the settings, the event log and the
 * setup file, sends the request and arms the poller; tick reads new events and hands their blocks
 * to DecodeBlock; complete stores the result. Setup records gather in m_records by section name
 * and users in m_downloadedusers, and neither reaches the setup file or the user table before
 * complete. setproperties has to come before start, since m_settings maps zones to central
 * controls both for the request and for blockcc.
 */
#include "apps/setuped/download.h"

#include "apps/setuped/setupedlog.h"
#include "shared/link/setupccrecords.h"
#include "shared/link/setupdevicerecord.h"
#include "shared/link/setupindex.h"
#include "shared/link/zonerules.h"
#include "shared/link/zvfe.h"
#include "shared/link/zvsetup.h"
#include "shared/model/deviceid.h"
#include "shared/model/zvclock.h"
#include "shared/model/zvdatetime.h"
#include "shared/plant/blocktrans.h"

#include <cstring>

namespace {

constexpr uint8_t requestCommand = 153;
constexpr uint8_t requestReceiver = 255;
constexpr uint8_t requestD1 = 255;
constexpr uint8_t eventSetupBlock = 19;
constexpr uint8_t eventUserBlock = 20;
constexpr int firstZone = 1;
constexpr int lastZone = 254;

// Fills the record with 0xFF bytes before the type goes in, so a field no block has set reads 255,
// 65535 or, if signed, -1. The decoders keep a field's old value where a block is too short, so
// these marks can reach the saved record. The memset needs T to be trivially copyable.
template <typename T> T allSet(uint8_t typ) {
    T record;
    std::memset(&record, 255, sizeof record);
    record.typ = typ;
    return record;
}

} // namespace

SetupDownload::SetupDownload(TZVFE& link, TBlockTrans& blocks, TSetup& users,
                             download::FindDevice finddevice, Clock clock, QObject* parent)
    : QObject(parent), m_link(link), m_blocks(blocks), m_users(users),
      m_finddevice(std::move(finddevice)), m_clock(std::move(clock)), m_events(link.eventfiles()),
      m_base(link.getdbdir()) {
    // Single shot: tick arms the next step itself once it has drained the events, so a slow step
    // does not overlap with the next.
    m_poller.setSingleShot(true);
    m_poller.setInterval(pollInterval);
    connect(&m_poller, &QTimer::timeout, this, &SetupDownload::tick);
}

void SetupDownload::say(const QString& text) { Q_EMIT line(text); }

void SetupDownload::sayTimed(const QString& text) {
    // The text follows the time directly, which is why callers begin it with a colon, as in
    // "14:05:09: Download complete".
    say(toQDateTime(zvclock::now()).time().toString(QStringLiteral("hh:mm:ss")) + text);
}

// The request goes out last, after the checks, so a start refused by one of them sends nothing.
// m_busy is set only once the request was sent.
bool SetupDownload::start(Kind kind, int cc) {
    if (m_busy) {
        sayTimed(QStringLiteral(": Download already running!"));
        return false;
    }
    // Takes the first zone from 1 to 254 that belongs to cc. Without a match zone ends at 255,
    // which the test below catches.
    int zone = firstZone;
    while (zone <= lastZone && m_settings.cc[static_cast<size_t>(zone)] != cc)
        ++zone;
    if (zone > lastZone) {
        m_selectedcc = noCc;
        sayTimed(QStringLiteral(": Selected CC not found!"));
        return false;
    }
    const uint8_t portzone = getcomzone(m_settings, zone);
    m_selectedcc = static_cast<uint8_t>(cc);
    // The quiet time counts from here until the first block arrives. Left at its old value, it
    // could make the first tick complete the download at once.
    m_lastblock = m_clock();

    event20 last{};
    EventRecordNo recno{};
    // Moves the reader to the end of the log, so that the Next reads in tick see only events
    // written later. It has to happen before the request is sent, or an early answer could be
    // skipped.
    if (m_events.readevent(last, EventReadMode::Last, QString(), zvclock::now(), recno) !=
        ZvResult::Done) {
        sayTimed(QStringLiteral(": Download failed!"));
        return false;
    }
    // collected takes stored records from this copy; savesetup does not write it back.
    const SetupFileState state = m_base.opensetup();
    if (state == SetupFileState::Unreadable || state == SetupFileState::FolderMissing) {
        sayTimed(QStringLiteral(": Download failed! ") + m_base.lasterror());
        return false;
    }
    if (setupfile::readsetupversion(m_base.document()) != setupfile::setupVersion) {
        sayTimed(QStringLiteral(": wrong Setup-Version!"));
        return false;
    }

    const uint8_t what = kind == Kind::Setup ? blockKindSetup : blockKindUsers;
    canmsg20 request =
        maketelegram(portzone, pcAddress, requestReceiver, requestCommand, {what, requestD1});
    m_records.clear();
    m_downloadedusers.clear();
    say(kind == Kind::Setup ? QStringLiteral("Upload Setup..") : QStringLiteral("Upload Users..."));
    if (m_link.sendcan(request, true, SendFailure::Drop) != ZvResult::Done) {
        sayTimed(QStringLiteral(": Download failed!"));
        return false;
    }
    m_busy = true;
    sayTimed(QStringLiteral(": Download started..."));
    m_poller.start();
    return true;
}

void SetupDownload::tick() {
    m_poller.stop();
    // Tested before the events are read, and strictly greater: with exact 50 ms steps and no
    // block, the 87th step (4350 ms) is the first to complete.
    if (m_clock() - m_lastblock > quietTime) {
        complete();
        return;
    }
    event20 event{};
    EventRecordNo recno{};
    while (m_events.readevent(event, EventReadMode::Next, QString(), 0, recno) == ZvResult::Done) {
        // Other events are passed over without touching m_lastblock, so they do not prolong the
        // download.
        if (event.type != eventSetupBlock && event.type != eventUserBlock)
            continue;
        const blockrecord block = m_blocks.searchevent(event);
        if (block.valid)
            DecodeBlock(block);
        // Counts the block even when it was invalid or a decoder refused it, and restarts the
        // quiet time: it still shows that blocks are coming in.
        ++m_count;
        m_lastblock = m_clock();
    }
    m_poller.start();
}

void SetupDownload::complete() {
    say(QStringLiteral("Blocks received: ") + QString::number(m_count));
    sayTimed(QStringLiteral(": Download complete"));
    // Reset after the message, so blocksreceived() already gives 0 when finished is emitted.
    m_count = 0;
    bool setupSaved = false;
    if (!m_records.empty()) {
        QString error;
        setupSaved = savesetup(error);
        if (!setupSaved) {
            sayTimed(QStringLiteral(": Setup not saved! ") + error);
            qCWarning(lcSetupEd) << "The downloaded setup was not saved:" << error;
        }
    }
    // Users are merged whether or not the setup could be saved.
    for (const user& u : m_downloadedusers) {
        if (!MergeDownloadedUser(m_users, u)) {
            ++m_droppedusers;
            qCWarning(lcSetupEd) << "A downloaded user was dropped: every user slot is in use.";
        }
    }
    const bool usersMerged = !m_downloadedusers.empty();
    m_records.clear();
    m_downloadedusers.clear();
    // Cleared before the signal, so a slot connected to finished can start the next download.
    m_busy = false;
    Q_EMIT finished(setupSaved, usersMerged);
}

bool SetupDownload::savesetup(QString& error) {
    const auto change = [this](IniDocument& setup) {
        for (const Record& record : m_records) {
            // A section new to the index goes in at the current count. The count is read again for
            // each such record, so two new sections do not share one position.
            if (!setupfile::devindexcontains(setup, record.section))
                setupfile::writedevindex(setup, record.section, setupfile::devindexcount(setup));
            std::visit(
                [&setup](const auto& value) {
                    using T = std::decay_t<decltype(value)>;
                    // The last branch serves zvdevice, the one type left in the variant; a type
                    // added to Record would land there too.
                    if constexpr (std::is_same_v<T, zvCC>)
                        setupfile::writecc(setup, value);
                    else if constexpr (std::is_same_v<T, zvZone>)
                        setupfile::writezone(setup, value);
                    else
                        setupfile::writedevice(setup, value);
                },
                record.value);
        }
    };
    return SystemSetupFile::edit(m_link.getdbdir(), change, &error);
}

void SetupDownload::DecodeBlock(const blockrecord& block) {
    if (block.kind == blockKindSetup) {
        sayTimed(QStringLiteral(": Setup-Block received..."));
        if (block.length < 2)
            return;
        // data[1] is the id of the block's first section and selects the decoder; other ids are
        // dropped without a message.
        switch (block.data[1]) {
        case 0:
            DecodeDeviceBlock(block);
            break;
        case 16:
            if (block.data[0] == 0)
                DecodeCCBlock(block);
            break;
        case 19:
            DecodeZoneBlock(block);
            break;
        default:
            break;
        }
    } else if (block.kind == blockKindUsers) {
        sayTimed(QStringLiteral(": User-Block received..."));
        DecodeUserBlock(block);
    }
}

std::optional<uint8_t> SetupDownload::blockcc(const blockrecord& block) {
    // Looks the zone up in the same settings copy that start used. On a mismatch only this block
    // is dropped; the download goes on.
    const uint8_t cc = m_settings.cc[block.zone];
    if (cc != m_selectedcc) {
        sayTimed(QStringLiteral(": Download failure!"));
        return std::nullopt;
    }
    return cc;
}

// The record a block changes: the one collected for the section, else the one the setup file
// holds when the index lists it, else the fresh record.
template <typename T> T& SetupDownload::collected(const QString& section, T fresh) {
    // Several blocks can fill one record, each changing only the fields it carries. A section name
    // must stand for one record type, since std::get throws on another. The returned reference
    // holds only until the next push_back, so callers decode into it at once.
    for (Record& record : m_records) {
        if (record.section == section)
            return std::get<T>(record.value);
    }
    const IniDocument& doc = m_base.document();
    if (setupfile::devindexcontains(doc, section)) {
        if constexpr (std::is_same_v<T, zvCC>)
            fresh = setupfile::readcc(doc, section);
        else if constexpr (std::is_same_v<T, zvZone>)
            fresh = setupfile::readzone(doc, section);
        else
            fresh = setupfile::readdevice(doc, section);
    }
    m_records.push_back({section, fresh});
    return std::get<T>(m_records.back().value);
}

void SetupDownload::DecodeCCBlock(const blockrecord& block) {
    const auto cc = blockcc(block);
    if (!cc)
        return;
    // A trial run on a scratch record: a block that fails the check must not leave an entry in
    // m_records, which complete would save. Only then is the block decoded again into the
    // collected record.
    zvCC record = allSet<zvCC>(ccNodeType);
    if (download::DecodeCCBlock(block, *cc, record) != download::DecodeResult::Done) {
        sayTimed(QStringLiteral(": Range-Check error!"));
        return;
    }
    zvCC& target = collected(setupfile::sectionname(*cc, 0, 0), allSet<zvCC>(ccNodeType));
    download::DecodeCCBlock(block, *cc, target);
}

void SetupDownload::DecodeZoneBlock(const blockrecord& block) {
    const auto cc = blockcc(block);
    if (!cc)
        return;
    const auto zone = download::zoneofblock(block);
    if (!zone) {
        sayTimed(QStringLiteral(": Range-Check error!"));
        return;
    }
    // zoneofblock has already made the checks that the decoder repeats, so its result needs no
    // test here.
    zvZone& target =
        collected(setupfile::sectionname(*cc, *zone, 254), allSet<zvZone>(zoneNodeType));
    download::DecodeZoneBlock(block, *cc, target);
}

void SetupDownload::DecodeDeviceBlock(const blockrecord& block) {
    const auto cc = blockcc(block);
    if (!cc)
        return;
    // The id holds the zone in the high byte and the device in the low one: 0x0305 leads to the
    // section for zone 3, device 5.
    const auto id = download::deviceofblock(block);
    if (!id) {
        sayTimed(QStringLiteral(": Range-Check error!"));
        return;
    }
    // The type comes from the block; until then the fresh record carries none.
    zvdevice& target = collected(
        setupfile::sectionname(*cc, static_cast<uint8_t>(*id >> 8), static_cast<uint8_t>(*id)),
        allSet<zvdevice>(255));
    download::DecodeDeviceBlock(block, *cc, target);
}

void SetupDownload::DecodeUserBlock(const blockrecord& block) {
    const auto cc = blockcc(block);
    if (!cc)
        return;
    download::UserBlock users;
    const download::DecodeResult result =
        download::DecodeUserBlock(block, *cc, m_finddevice, users);
    // With a length mismatch the whole entries were still decoded and are kept below; after a
    // range error the list is empty.
    if (result == download::DecodeResult::RangeError || users.lengthmismatch)
        say(QStringLiteral("User decoding failed!"));
    for (user& u : users.users)
        m_downloadedusers.push_back(std::move(u));
}

bool SetupDownload::MergeDownloadedUser(TSetup& table, user u) {
    const user found = table.finduser(u);
    // Both the number absentUser gives and a cleared valid flag count as not found.
    if (found.usrnr != absentUser(65535).usrnr && found.valid) {
        u.usrnr = found.usrnr;
        u.phone = found.phone;
        u.email = found.email;
        u.comment = found.comment;
        u.sendemail = found.sendemail;
        u.pager = found.pager;
        u.pagernr = found.pagernr;
        // The stored name wins over the downloaded one, which is used only when the table has
        // none.
        if (!found.name.empty())
            u.name = found.name;
        table.setuser(found.usrnr, u);
        return true;
    }
    for (int slot = 0; slot < userCount; ++slot) {
        if (!table.getuser(slot).valid) {
            u.usrnr = static_cast<uint16_t>(slot);
            u.valid = true;
            table.setuser(slot, u);
            return true;
        }
    }
    return false;
}
