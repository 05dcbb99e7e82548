#pragma once

#include <QObject>

class QWidget;

// Saves a window's placement now; false, after logging the form's section and the reason, when
// the placement file could not be written.
bool saveplacement(const QWidget& form);

// Keeps one window's placement in the program's placement file (TFormIni::setfilename): restores
// it before the window first shows, and saves it when the window closes or, for a window that is
// hidden rather than closed, when it hides. A window that was never shown keeps the placement it
// had stored. A save that fails is logged with the form's section and the reason.
class PlacementKeeper : public QObject {
    Q_OBJECT

  public:
    enum class SaveOn {
        Close,
        Hide,
        Request, // the program saves it at its own end, by save()
    };

    explicit PlacementKeeper(QWidget& form, SaveOn saveOn = SaveOn::Close);

    // Saves the placement now (nothing while the window was never shown); false, after logging
    // why, when it could not be written.
    bool save();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget& m_form;
    SaveOn m_saveOn;
    bool m_restored = false;
};
