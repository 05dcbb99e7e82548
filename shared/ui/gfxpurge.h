#pragma once

#include "shared/model/zvdevice.h"

#include <QDialog>

class PlacementKeeper;
class QLabel;
class QPushButton;
class SendQueue;

// The zone service dialog "GfxPurge": purge, automatic test, stop the zone after the job and
// start it again, for the device the device state window shows. Shown modally by that window's
// "Service" button; it stays open after a command. A command the send file did not take is
// shown as not sent and dropped.
class TGfxPurge : public QDialog {
    Q_OBJECT

  public:
    explicit TGfxPurge(SendQueue& sends, QWidget* parent = nullptr);

    // The device (and its zone's state) the commands go to; renewed at every fill of the device
    // state window.
    void setdevice(const zvdevice& device, uint8_t zonestate);
    uint16_t device() const { return m_device.devnr; }
    uint8_t zonestate() const { return m_zonestate; }

    void Button1Click();
    void Button2Click(QPushButton* sender);
    void Button5Click();

    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;
    QLabel* SendState = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

  private:
    void report(bool sent);

    SendQueue& m_sends;
    zvdevice m_device{};
    uint8_t m_zonestate = 255;
    PlacementKeeper* m_placement = nullptr;
};
