#pragma once

#include "apps/setuped/downloaddecoder.h"
#include "shared/link/eventreader.h"
#include "shared/link/properties.h"
#include "shared/link/systemsetupfile.h"
#include "shared/model/blockrecord.h"
#include "shared/model/zvcc.h"
#include "shared/model/zvdevice.h"
#include "shared/plant/blocksender.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

class TBlockTrans;
class TSetup;
class TZVFE;

// The download of a central control's setup or users. It sends the request, follows the block
// events the main program writes for the blocks the central control sends back, reads each block
// out of the message log and decodes it into records of its own. When no block has come for
// 4.32 seconds the download completes: the setup records go into the setup file, freshly opened
// and saved whole at once; the users are merged into the user table in memory.
//
// One download at a time: a start while one runs is refused, and a download that the window
// no longer shows still runs to its end. Lives on the GUI thread; its poller never waits for a
// file another program holds.
class SetupDownload : public QObject {
    Q_OBJECT

  public:
    enum class Kind : uint8_t { Setup = 0, Users = 1 };
    using Clock = BlockSender::Clock;
    static constexpr std::chrono::milliseconds pollInterval{50};
    static constexpr std::chrono::milliseconds quietTime{4320};
    static constexpr uint8_t noCc = 255;

    // The plant link (open), its block transfer and the user table outlive the download.
    SetupDownload(TZVFE& link, TBlockTrans& blocks, TSetup& users, download::FindDevice finddevice,
                  Clock clock = BlockSender::steadyClock(), QObject* parent = nullptr);

    // The settings copy taken when the window is shown.
    void setproperties(const properties& settings) { m_settings = settings; }

    // Button1Click: starts a download from the central control; false (with the reason in the
    // progress lines) when it did not start.
    bool start(Kind kind, int cc);
    // PollerTimer: one step of a running download.
    void tick();

    bool busy() const { return m_busy; }
    bool polling() const { return m_poller.isActive(); }
    uint8_t selectedcc() const { return m_selectedcc; }
    int blocksreceived() const { return m_count; }
    // Users the download could not place because every slot was taken.
    int droppedusers() const { return m_droppedusers; }

    // Adds the user to the table: over the stored user finduser finds (keeping its number,
    // texts and e-mail settings, and its name unless that is empty), else into the first slot
    // that holds no valid user. False when every slot is in use.
    static bool MergeDownloadedUser(TSetup& table, user u);

  Q_SIGNALS:
    // One progress line, as the window lists it.
    void line(const QString& text);
    // The download completed: setupSaved when setup records went into the file, usersMerged when
    // users went into the table.
    void finished(bool setupSaved, bool usersMerged);

  private:
    struct Record {
        QString section;
        std::variant<zvCC, zvZone, zvdevice> value;
    };

    void say(const QString& text);
    void sayTimed(const QString& text);
    void complete();
    void DecodeBlock(const blockrecord& block);
    void DecodeCCBlock(const blockrecord& block);
    void DecodeZoneBlock(const blockrecord& block);
    void DecodeDeviceBlock(const blockrecord& block);
    void DecodeUserBlock(const blockrecord& block);
    // The central control of the block's zone when it is the selected one.
    std::optional<uint8_t> blockcc(const blockrecord& block);
    template <typename T> T& collected(const QString& section, T fresh);
    bool savesetup(QString& error);

    TZVFE& m_link;
    TBlockTrans& m_blocks;
    TSetup& m_users;
    download::FindDevice m_finddevice;
    Clock m_clock;
    EventReader m_events;
    properties m_settings{};
    QTimer m_poller;

    uint8_t m_selectedcc = noCc;
    bool m_busy = false;
    int m_count = 0;
    int m_droppedusers = 0;
    std::chrono::steady_clock::time_point m_lastblock{};
    // The setup file as the start found it: the stored records that blocks change.
    SystemSetupFile m_base;
    std::vector<Record> m_records;
    std::vector<user> m_downloadedusers;
};
