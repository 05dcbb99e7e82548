#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>

// The restart tool without its window: counts down from 5, one step a second, and on the sixth
// tick starts the main program by its full path in the program folder, with that folder as its
// current directory. It ends (finished()) after the start attempt or an abort.
class RelaunchCountdown : public QObject {
    Q_OBJECT

  public:
    static constexpr int startCount = 5;
    static constexpr std::chrono::milliseconds interval{1000};
    static constexpr char16_t mainProgram[] = u"Zelva20.exe";

    // Starts an executable of a program folder without waiting for it; false when it could not.
    using Starter = std::function<bool(const QString& programFolder, const QString& executable)>;

    explicit RelaunchCountdown(QString programFolder, Starter starter = defaultStarter(),
                               QObject* parent = nullptr);

    static Starter defaultStarter();
    static QString countdowntext(int counter);
    static QString failuretext(const QString& commandLine);

    // The window is shown: the countdown runs (again, if it was held); after the end nothing.
    void activate();
    // One second of the countdown.
    void step();
    // The user's abort: nothing is started.
    void abort();

    int counter() const { return m_counter; }
    bool running() const { return m_timer.isActive(); }
    bool ended() const { return m_ended; }
    // What is started: the main program's full path in the program folder.
    QString commandline() const;

  Q_SIGNALS:
    void textChanged(const QString& text);
    // The start failed; the message is for the user. finished() follows.
    void startFailed(const QString& message);
    void finished();

  private:
    QString m_programFolder;
    Starter m_starter;
    QTimer m_timer;
    int m_counter = startCount;
    bool m_ended = false;
};
