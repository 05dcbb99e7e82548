#pragma once

#include <QObject>

#include <chrono>
#include <functional>

class QTimer;

// The reading module's poll timer, behind an interface so that the poll cycle can be driven
// tick by tick in tests. Setting the interval of a running timer starts its period anew.
class DravikPollTimer {
  public:
    virtual ~DravikPollTimer() = default;
    virtual void setInterval(std::chrono::milliseconds interval) = 0;
    virtual std::chrono::milliseconds interval() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

// The timer of the program: a QTimer on the owner's thread that calls tick at each period.
class DravikQtTimer : public QObject, public DravikPollTimer {
    Q_OBJECT
  public:
    explicit DravikQtTimer(std::function<void()> tick, QObject* parent = nullptr);

    void setInterval(std::chrono::milliseconds interval) override;
    std::chrono::milliseconds interval() const override;
    void start() override;
    void stop() override;
    bool isActive() const override;

  private:
    QTimer* m_timer;
};
