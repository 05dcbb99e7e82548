#pragma once

#include "shared/link/mainprogramwatch.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>

// A program that ends when the main program is gone must not stay behind a modal window of its
// own: nobody may be there to answer it, and such programs would pile up. While a modal window
// is open, this asks once a second whether the main program still runs, with the tolerance of
// every program's own watch (up to four misses in a row close nothing), and, once it has been gone
// for the grace given, closes the modal windows; the program's own presence check (or the
// code that opened the box) then ends the program as it always does. A program whose last
// question guards unsaved work gives a grace in which a user at the PC can still answer it.
//
// It runs on a timer of its own because the program's check does not run in every case where a
// box can be open: before the check starts (a start error), after it stopped (a question on
// closing), and while a box opened from the check's own tick waits, since a timer does not fire
// again while its own slot runs.
class ModalBoxWatch : public QObject {
    Q_OBJECT

  public:
    static constexpr int interval = 1000;

    // watch: a copy of the program's own watch, so the same probe, counted here on its own.
    explicit ModalBoxWatch(MainProgramWatch watch,
                           std::chrono::milliseconds grace = std::chrono::milliseconds{0},
                           QObject* parent = nullptr);

    // One check, as the timer runs it.
    void tick();

  private:
    MainProgramWatch m_mainProgram;
    std::chrono::milliseconds m_grace;
    // Runs from the first tick that counted the main program as gone.
    QElapsedTimer m_gone;
    QTimer m_timer;
};

// Closes the open modal windows, the top one first, so that the exec() of each returns (a
// dialog as rejected, a message box as unanswered).
void closeModalWindows();
