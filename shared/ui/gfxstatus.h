#pragma once

#include "shared/model/zvdevice.h"
#include "shared/model/zvstatus.h"
#include "shared/ui/devicelists.h"
#include "shared/ui/devicestate.h"
#include "shared/ui/statepicture.h"

#include <QWidget>

#include <array>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class SendQueue;
class StatusFiles;
class TGfxPurge;
class TSetup;
class TransportAccess;

// What the device state window reads and sends through; the opener owns them all and loads the
// setup tables before it opens the window.
struct DeviceStateLinks {
    TSetup& setup;
    TransportAccess& history;
    SendQueue& sends;
    StatusFiles& status;
    // The settings' "swcancel": job slots can be cancelled from the list.
    bool slotCancel = false;
};

// The "Device State" window of one device: owner, status texts, entries, picture, inputs and
// flags, and its job slots or its latest transports; with the zone service dialog TGfxPurge
// behind its "Service" button. One per program, created hidden by the opener; the opener hands
// it the device's records (showstatus) or only the device's identity (opendevice).
class TGfxStatus : public QWidget {
    Q_OBJECT

  public:
    explicit TGfxStatus(DeviceStateLinks links, QWidget* parent = nullptr);
    ~TGfxStatus() override;

    // Fills the window for one device; newDevice when the operator or the auto-focus chose it
    // (the window is shown), false for a refresh of the open window.
    void showstatus(bool newDevice, uint8_t zonestate, const zvdevice& device,
                    const zvstatus& status, const zvstatus2& status2);
    // The same for a device named by its central control, zone and address: its setup record
    // from the setup tables, its status records and its zone head's state from the status files.
    // False, with the window left as it is, when the device is not in the setup (or belongs to
    // another central control) or its status records cannot be read.
    bool opendevice(uint8_t cc, uint8_t zone, uint8_t address, bool newDevice = true);

    uint16_t currentdevice() const { return m_device; }
    uint8_t currentzonestate() const { return m_zonestate; }
    TGfxPurge& purge() { return *m_purge; }
    const statepicture::PictureState& picture() const { return m_picture; }
    const devicelists::SlotList& slots() const { return m_slots; }

    void Button1Click();
    void RadioButton3MouseDown(QRadioButton* sender);
    void AdvStringGrid3ButtonClick(int column, int row);

    // Controls, named as in the form, for the tests.
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label19 = nullptr;
    QLabel* Label20 = nullptr;
    QLabel* Label21 = nullptr;
    QTableWidget* AdvStringGrid1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QWidget* TabSheet3 = nullptr;
    QLabel* Image1 = nullptr;
    QTableWidget* AdvStringGrid2 = nullptr;
    QPushButton* Button1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    QTableWidget* AdvStringGrid3 = nullptr;
    QLabel* SendState = nullptr;
    std::array<QLabel*, devicestate::inputCount> inputsOn{};
    std::array<QLabel*, devicestate::flagCount> flagsOn{};

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    class PictureView;

    void buildControls();
    void settexts();
    void showgrids(bool newDevice, const zvdevice& device, const zvstatus& status);
    void fitentrygrid();
    void splitstatusgrid();
    void fitlist();
    void showinputs(uint8_t inputs);
    void showmflags(uint16_t flags);
    void showlist(const zvstatus& status);
    void ShowSlots(const zvstatus& status);
    void ShowTransports(devicelists::TransportListMode mode);
    void showowner(const zvdevice& device);
    void setlisttitles();
    void placeslotbuttons();

    DeviceStateLinks m_links;
    std::unique_ptr<TGfxPurge> m_purge;
    PictureView* m_pictureView = nullptr;
    std::array<QLabel*, devicestate::inputCount> m_inputsOff{};
    std::array<QLabel*, devicestate::flagCount> m_flagsOff{};
    statepicture::PictureState m_picture;
    devicelists::SlotList m_slots;
    devicelists::TransportScan m_transports;
    uint16_t m_device = 0;
    uint8_t m_zonestate = 255;
    bool m_activated = false;
};
