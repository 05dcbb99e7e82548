#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into a signal on the thread that created the object, so that a program
// ends the normal way (placements saved, files and lines closed) when the system or a user at the
// console stops it. The handler only writes the signal number into a pipe; everything else runs
// in the event loop. One object per process.
class TerminationSignals : public QObject {
    Q_OBJECT

  public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // False when the pipe or the handlers could not be set up; the signals then end the process
    // as they would without this object.
    bool installed() const { return m_notifier != nullptr; }

  Q_SIGNALS:
    void terminationRequested(int signalNumber);

  private:
    void drain();

    QSocketNotifier* m_notifier = nullptr;
};
