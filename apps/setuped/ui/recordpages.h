#pragma once

#include "apps/setuped/devicetree.h"
#include "apps/setuped/recorddisplay.h"
#include "apps/setuped/ui/fieldpanel.h"
#include "shared/model/zvcc.h"

class QComboBox;
class QLineEdit;
class QTabWidget;
class QWidget;

// The record pages of the property form: Central Control, Zone, Station and Diverter. They show
// a record and store nothing; the output list and the distance field, the two controls of these
// pages that do store, are handed to the form, which wires them to its edits.
class RecordPages {
  public:
    RecordPages(const TLanguage& language, const DeviceTree& tree);

    QWidget* ccpage() const { return m_cc; }
    QWidget* zonepage() const { return m_zone; }
    QWidget* stationpage() const { return m_station; }
    QWidget* diverterpage() const { return m_diverter; }

    // The controls of both device pages that the form writes from.
    QComboBox* stationoutput() const { return m_stationdir; }
    QComboBox* diverteroutput() const { return m_diverterdir; }
    QLineEdit* stationdistance() const { return m_stationdist; }
    QLineEdit* diverterdistance() const { return m_diverterdist; }
    QLineEdit* stationbefore() const { return m_stationbefore; }
    QLineEdit* diverterbefore() const { return m_diverterbefore; }

    void settexts() { m_panel.settexts(); }
    void showcc(const zvCC& record);
    void showzone(const zvZone& record);
    void showdevice(const zvdevice& record);
    // The motor panel shows the chosen motor of the record shown last.
    void showmotor();

    const FieldPanel& panel() const { return m_panel; }

  private:
    void buildcc();
    void buildzone();
    void buildstation();
    void builddiverter();
    void buildblower(QTabWidget* blowers, int which);
    void showblower(uint8_t cc, int which, const recorddisplay::Blower& blower);
    void devicelist(const QString& name, uint8_t cc, int mode, uint8_t value);

    FieldPanel m_panel;
    const DeviceTree& m_tree;
    zvdevice m_device{};
    QWidget* m_cc;
    QWidget* m_zone;
    QWidget* m_station;
    QWidget* m_diverter;
    QComboBox* m_stationdir = nullptr;
    QComboBox* m_diverterdir = nullptr;
    QLineEdit* m_stationdist = nullptr;
    QLineEdit* m_diverterdist = nullptr;
    QLineEdit* m_stationbefore = nullptr;
    QLineEdit* m_diverterbefore = nullptr;
    QComboBox* m_motor = nullptr;
};
