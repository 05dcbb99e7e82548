#pragma once

#include "shared/link/zvsettings.h"
#include "shared/services/language.h"

#include <QDialog>
#include <QString>

#include <array>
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

    QGroupBox* GroupBox1;
    QLineEdit* Edit1;
    QGroupBox* GroupBox2;
    QLineEdit* LabeledEdit1;
    QLineEdit* LabeledEdit4;
    QLineEdit* LabeledEdit2;
    QToolButton* BitBtn1;
    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QGroupBox* GroupBox4;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QCheckBox* CheckBox3;
    QGroupBox* GroupBox5;
    QLineEdit* Edit2;
    QPushButton* Button1;
    QGroupBox* GroupBox3;
    QTableWidget* AdvStringGrid1;
    QWidget* TabSheet2;
    QCheckBox* CheckBox7;
    QLineEdit* LabeledEdit5;
    QLineEdit* LabeledEdit6;
    // Whether the mail server's certificate must be valid (smtpverifycert).
    QCheckBox* CheckBox11;
    QLineEdit* LabeledEdit9;
    QLineEdit* LabeledEdit10;
    QLineEdit* LabeledEdit13;
    QLineEdit* LabeledEdit14;
    QLineEdit* LabeledEdit11;
    QLineEdit* LabeledEdit12;
    QWidget* TabSheet3;
    QCheckBox* CheckBox8;
    QLineEdit* LabeledEdit7;
    QLineEdit* LabeledEdit8;
    QWidget* TabSheet4;
    QCheckBox* CheckBox4;
    QCheckBox* CheckBox5;
    QCheckBox* CheckBox6;
    QLineEdit* LabeledEdit3;
    QCheckBox* CheckBox9;
    QCheckBox* CheckBox10;
    QLineEdit* LabeledEdit15;
    QLabel* Label1;
    QGroupBox* GroupBox7;
    QPushButton* Button2;
    QPushButton* Button3;
    // Refills the dialog after a grid edit, once the grid has finished its own change.
    QTimer* Checktimer;

  public Q_SLOTS:
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void BitBtn1Click();
    void AdvStringGrid1CellsChanged();
    void ChecktimerTimer();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QLineEdit* labeledEdit(int number, QWidget* parent);
    void buildLayout();
    void setGridRow(int zone, bool online);
    void notify(const QString& text);
    const QString& text(int number) const { return m_language.gettext(number); }

    TSettings& m_settings;
    TLanguage& m_language;
    std::array<QLabel*, 16> m_editLabels{}; // the label of LabeledEdit n
    std::function<void(const QString&)> m_notice;
    std::function<QString(const QString&)> m_chooseFolder;
    std::function<void()> m_chooseLanguage;
    bool m_activated = false;
};
