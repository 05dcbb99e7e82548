#pragma once

#include "apps/tools/programmer/handsetkeys.h"
#include "shared/services/tcolor.h"

#include <QLoggingCategory>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <array>

class Handset;
class PlacementKeeper;
class QLabel;
class QLineEdit;
class QSlider;
class QSpinBox;
class QTableWidget;
class QToolButton;
class TLanguage;

// The handset's window "Main": a shaped body without a border showing the station display, the
// zone selector and the keypad. Every key of the keyboard goes to the handset, never to a
// control; the keypad sends the key under the mouse; dragging the body moves the window.
// Closing stores the zone and the window placement in the handset's settings file.
class TProgrammerMain : public QWidget {
    Q_OBJECT

  public:
    // transparent: the settings' switch that lets the window fade while another has the focus.
    TProgrammerMain(Handset& handset, bool transparent, QString iniPath, TLanguage& language,
                    QWidget* parent = nullptr);

    // The keypad picture shown now, 0 with no key lit.
    int keypadpicture() const { return m_keypadPicture; }
    TColor fontcolour() const { return m_fontColour; }

    QLabel* Image1;
    QLabel* Label4;
    QLabel* Label1;
    QLabel* Label3;
    QLabel* Label2;
    QLineEdit* Dummy;
    QTableWidget* AdvStringGrid1;
    QSpinBox* Edit1;
    QSlider* TrackBar1;
    QLabel* Image2;
    QToolButton* BitBtn1;

  public Q_SLOTS:
    // Fills the display grid from the handset's last refresh.
    void showdisplay();
    void CheckActive();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildDisplay();
    void buildZoneSelector();
    void presskey(const QKeyEvent& key);
    void turnwheel(const QWheelEvent& wheel);
    void setkeypadpicture(int picture);
    bool dragsource(const QObject* watched) const;
    void SaveSettings();

    Handset& m_handset;
    const bool m_transparent;
    const QString m_iniPath;
    PlacementKeeper* m_placement = nullptr;
    std::array<QPixmap, handsetkeys::keypadZoneCount> m_keypadPictures;
    int m_keypadPicture = -1; // none before the first is set
    TColor m_fontColour;
    bool m_wasActive = false;
    QPoint m_dragOffset;
};

// The handset window's log, which the program's notices share.
Q_DECLARE_LOGGING_CATEGORY(lcHandsetWindow)
