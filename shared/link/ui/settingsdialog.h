#pragma once

#include "shared/link/zvsettings.h"
#include "shared/services/language.h"

#include <QDialog>
#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTimer;
class QToolButton;

// The dialog in which a user edits the system settings of the PC. The main program shows it
// modally at start-up and from its front-end bar and learns the outcome from TSettings
// (getproperties, dialogdone, saved, the changes of the record). All captions are language texts.
//
// Passwords: password0 is shown as an empty masked field; typing replaces the password, leaving
// the field empty keeps it. The SMTP password is masked too and holds at most 32 characters,
// all that its stored form keeps.
class SettingsDialog : public QDialog {
    Q_OBJECT

  public:
    // Rows of the zone grid: zone n is row n - 1; the header row holds the captions.
    static constexpr int zoneRows = 255;
    enum GridColumn { zoneColumn = 0, portColumn = 1, ccColumn = 2, deviceColumn = 3 };

    explicit SettingsDialog(TSettings& settings, TLanguage& language = TLanguage::instance(),
                            QWidget* parent = nullptr);

    // How messages reach the user: a message box unless replaced.
    void setNoticeHandler(std::function<void(const QString&)> notice);
    // Asks for the shared data folder, starting at the current one; empty when cancelled.
    void setFolderChooser(std::function<QString(const QString&)> chooser);
    // Shows the language chooser modally; TLanguage::isloaded tells afterwards whether a
    // language was confirmed.
    void setLanguageChooser(std::function<void()> chooser);

    void setcaptions();
    void showproperties();

    struct Taken {
        uint16_t changes = 0; // SettingsChange bits against previous(), when asked for
        QString refusal;      // the message for a refused number; empty when all were taken
    };
    // Takes the controls into the settings record. A refused port or central-control number
    // leaves that zone's entry as it was.
    Taken takeproperties(bool withComparison);

    // The controls. Each keeps its form name as its objectName() (GroupBox1, LabeledEdit2,
    // CheckBox4, ...), by which the form's layout and captions are known.
    QGroupBox* headlineGroup;
    QLineEdit* headlineEdit;
    QGroupBox* foldersGroup;
    QLineEdit* programFolderEdit;
    QLineEdit* localFolderEdit;
    QLineEdit* dataFolderEdit;
    QToolButton* dataFolderButton;
    QTabWidget* pages;
    QWidget* generalPage;
    QGroupBox* autostartGroup;
    QCheckBox* autostartHistoryBox;
    QCheckBox* autostartProgrammerBox;
    QCheckBox* autostartView3dBox;
    QGroupBox* languageGroup;
    QLineEdit* languageEdit;
    QPushButton* languageButton;
    QGroupBox* zonesGroup;
    QTableWidget* zoneGrid;
    QWidget* mailPage;
    QCheckBox* errorMailBox;
    QLineEdit* smtpServerEdit;
    QLineEdit* smtpPortEdit;
    // Whether the mail server's certificate must be valid (smtpverifycert).
    QCheckBox* smtpVerifyCertBox;
    QLineEdit* smtpUserEdit;
    QLineEdit* smtpPasswordEdit;
    QLineEdit* smtpSenderAddressEdit;
    QLineEdit* smtpSenderNameEdit;
    QLineEdit* errorMailAddressEdit;
    QLineEdit* errorMailTextEdit;
    QWidget* pagerPage;
    QCheckBox* errorPagerBox;
    QLineEdit* pagerNumberEdit;
    QLineEdit* pagerMessageEdit;
    QWidget* optionsPage;
    QCheckBox* setClockBox;
    QCheckBox* setTanBox;
    QCheckBox* transparentBox;
    QLineEdit* passwordEdit;
    QCheckBox* stationCancelBox;
    QCheckBox* morvekCountBox;
    QLineEdit* transportTimeLimitEdit;
    QLabel* transportTimeLimitUnit;
    QGroupBox* buttonsGroup;
    QPushButton* saveButton;
    QPushButton* cancelButton;
    // Refills the dialog after a grid edit, once the grid has finished its own change.
    QTimer* Checktimer;

  public Q_SLOTS:
    void languageButtonClick();
    void saveButtonClick();
    void cancelButtonClick();
    void dataFolderButtonClick();
    void zoneGridCellsChanged();
    void ChecktimerTimer();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QLineEdit* labeledEdit(int number, QWidget* parent);
    QLabel* labelOf(const QLineEdit* edit) const { return m_editLabels.value(edit); }
    void buildLayout();
    void setGridRow(int zone, bool online);
    void notify(const QString& text);
    const QString& text(int number) const { return m_language.gettext(number); }

    TSettings& m_settings;
    TLanguage& m_language;
    QHash<const QLineEdit*, QLabel*> m_editLabels; // the label of each labelled edit
    std::function<void(const QString&)> m_notice;
    std::function<QString(const QString&)> m_chooseFolder;
    std::function<void()> m_chooseLanguage;
    bool m_activated = false;
};
