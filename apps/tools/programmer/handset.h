#pragma once

#include "apps/tools/programmer/handsetdisplay.h"
#include "shared/link/mainprogramwatch.h"
#include "shared/link/properties.h"
#include "shared/model/canmsg20.h"
#include "shared/model/progdisplay.h"
#include "shared/model/resultcodes.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>

// What the handset reaches outside itself: the display images and the send queue of the plant
// link, and the presence of the main program.
struct HandsetLinks {
    // Reads the image of image.zone; on anything but Done the image stays as it was.
    std::function<ZvResult(progdisplay& image)> readprog;
    // Queues one telegram and writes it to the send file at once.
    std::function<ZvResult(canmsg20& telegram)> sendcan;
    MainProgramWatch::Probe frontendrunning;
};

// The virtual programming handset without its window: the zone being programmed, the key
// telegrams, the display refresh every 250 ms with its blink phase, the activation key ":" one
// second after start and after the last zone change, and the watch on the main program. The
// window shows what it publishes and hands it keys and track-bar positions.
class Handset : public QObject {
    Q_OBJECT

  public:
    static constexpr std::chrono::milliseconds refreshInterval{250};
    static constexpr std::chrono::milliseconds activationDelay{1000};

    Handset(const properties& settings, HandsetLinks links, QObject* parent = nullptr);

    // Takes the zone the settings file gave (brought into 1 to 254), and starts the display
    // refresh and the activation key.
    void start(int zone);

    // The zone in the zone field, which every key goes to.
    int zone() const { return m_zone; }
    // The track bar moved: the zone at that position is taken over and the activation key goes
    // out one second after the last change.
    void trackbarchanged(int position);

    void sendkey(uint8_t code);
    // The activation timer ran out: ":" goes to the zone, once.
    void activationtimeout();
    bool activationpending() const { return m_activation.isActive(); }

    // One refresh: reads the display image and publishes it; every other refresh checks the
    // window's activity and probes for the main program, which counts as gone at the fifth
    // probe in a row without it.
    void refresh();
    const progdisplay& display() const { return m_display; }
    // The cell as the last refresh shows it.
    HandsetCell cell(int row, int column) const;
    uint8_t tick() const { return m_tick; }

    // Keys that could not be handed to the send queue at all (no data folder).
    uint64_t unsentkeys() const { return m_unsent; }

  Q_SIGNALS:
    void zoneChanged(int zone);
    void displayRefreshed();
    void activityCheckDue();
    // The main program's window is gone: the handset closes.
    void mainProgramGone();

  private:
    properties m_settings;
    HandsetLinks m_links;
    MainProgramWatch m_mainProgram;
    QTimer m_refresh;
    QTimer m_activation;
    int m_zone = 1;
    uint8_t m_tick = 0;
    uint8_t m_shownTick = 0;
    progdisplay m_display{};
    uint64_t m_unsent = 0;
};
