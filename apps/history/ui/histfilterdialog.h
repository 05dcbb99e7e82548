#pragma once

#include "apps/history/histfilter.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;

// The filter dialog "THistFilter": edits the one filter of the program on a working copy and
// hands it over on OK. It presets the values of unticked criteria from the selected transport,
// ticks a criterion when its value is typed, keeps destination and station of one side apart,
// and locks a side behind a password.
class THistFilter : public QDialog {
    Q_OBJECT

  public:
    struct Hooks {
        std::function<transport()> selected;                 // TMain::getselected
        QCheckBox* filterBox = nullptr;                      // the main window's CheckBox4
        std::function<void()> startFilterTimer;              // the main window's FilterTimer
        std::function<std::optional<QString>()> askPassword; // nothing when cancelled
        std::function<ZvDateTime()> now;
    };

    THistFilter(HistFilter& filter, Hooks hooks, QWidget* parent = nullptr);

    void presetfromselection();
    void showfilter();
    void takefilter();
    void applylocks();
    // Loaded at start: the locks of the stored filter apply at once, without a password.
    void applystored();

    void Button1Click();
    void Button3Click();

    // Controls, named as in the form, for the main window and the tests.
    QCheckBox* CheckBox[14] = {};
    QLineEdit* Edit[11] = {};
    QRadioButton* RadioButton[9] = {};
    QTimeEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QTimeEdit* DateTimePicker3 = nullptr;
    QDateEdit* DateTimePicker4 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void buildControls();
    void setCaptions();
    void keeplocks(bool save);
    void lockClicked();
    void autotick(int box);
    void exclusive(int box);

    HistFilter& m_filter;
    Hooks m_hooks;
    histfilterrecord m_work{};
    bool m_suppress = true;
    bool m_keptLocks[2] = {};
};
