#pragma once

#include "apps/panel/dravikbottle.h"
#include "apps/panel/dravikreply.h"
#include "shared/serial/commproperties.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>

class DravikPollTimer;
class TZComm;
struct PanelOptions;

// What the reading module's window does for the poll cycle.
class DravikDisplay {
  public:
    virtual ~DravikDisplay() = default;
    // One line more in the receive log (Memo1).
    virtual void addline(const QString& line) = 0;
    virtual void clearlog() = 0;
    virtual void showmodule() = 0;
    virtual void hidemodule() = 0;
    virtual void showbottle(const dravik::BottleFields& fields) = 0;
};

// The module's sound: a wave file, or the system beep when that cannot be played.
class DravikSound {
  public:
    virtual ~DravikSound() = default;
    // False when the file cannot be played at all (no file, no audio device).
    virtual bool play(const QString& path) = 0;
    virtual void beep() = 0;
};

namespace dravik {

// The line of the bottle reader on the given device: the component's defaults (9600 baud, 8
// data bits, 1 stop bit) without parity and without XON/XOFF flow control.
CommProperties readerline(const QByteArray& port);

} // namespace dravik

// The poll cycle of the customer reading module TDravikModul: asks the bottle reader once a
// second, gathers its reply, and hands what it read to the window. Runs on the thread that owns
// the port; the port's data notice comes there too.
//
// Losses are counted and logged in "zelva.panel": polls the port did not take, replies that
// were too long or damaged, and the closing of a port that stopped answering.
class DravikPoll : public QObject {
    Q_OBJECT
  public:
    static constexpr std::chrono::milliseconds pollInterval{1000};
    // After a bottle was read the reader is left alone for a while.
    static constexpr std::chrono::milliseconds pauseInterval{3000};
    // More polls than this without an answer, in all, close the port until the next tick.
    static constexpr uint32_t maxMisses = 30;
    static constexpr int readSize = 1024;
    static constexpr int maxLogLines = 500;
    // From this position of one read on, each byte ends a log line.
    static constexpr int logLineBreak = 8;

    // Every object given must outlive this one.
    DravikPoll(TZComm& comm, DravikPollTimer& timer, DravikDisplay& display, DravikSound& sound,
               QObject* parent = nullptr);

    // Takes the port, the data folder and the program folder from the options; with a port
    // other than 0 the polls begin.
    void startmodul(const PanelOptions& options);
    void Timer1Timer();
    void ZComm1DataAvailable();
    // Stops the polls and closes the port.
    void FormCloseQuery();

    const dravik::ReceiveBuffer& buffer() const { return m_buffer; }
    uint32_t misses() const { return m_misses; }
    uint32_t rejected() const { return m_rejected; }
    uint32_t unsent() const { return m_unsent; }

  private:
    void log(const QString& line);
    void readbottle(uint16_t bottle);

    TZComm& m_comm;
    DravikPollTimer& m_timer;
    DravikDisplay& m_display;
    DravikSound& m_sound;
    QString m_dbdir;
    QString m_soundPath;
    dravik::ReceiveBuffer m_buffer;
    bool m_answered = false;
    // Whether the bytes since the last poll made a reply that was acted on.
    bool m_handled = false;
    bool m_openFailing = false;
    uint32_t m_misses = 0;
    uint32_t m_rejected = 0;
    uint32_t m_unsent = 0;
    int m_logLines = 0;
};
