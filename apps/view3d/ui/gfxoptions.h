#pragma once

#include "apps/view3d/viewstate.h"

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;

// The options dialog "GfxOptions": edits a working copy of the view block and applies every
// change to the scene at once; Cancel restores the block as it was when the dialog was shown,
// Apply writes the options (and the default view when a camera bar was moved). Not modal.
class GfxOptions : public QDialog {
    Q_OBJECT

  public:
    struct Hooks {
        std::function<ViewState()> get;
        std::function<void(const ViewState&)> set;
        std::function<void(bool defaultView)> saveOptions;
        std::function<void()> saveDefaultView;
        // Runs the colour dialog; false when it was cancelled.
        std::function<bool(uint32_t& colour)> chooseColour;
    };

    explicit GfxOptions(Hooks hooks, QWidget* parent = nullptr);

    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    std::array<QSlider*, 3> TrackBars{};
    std::array<QCheckBox*, 5> CheckBoxes{}; // softmove, grid, axis, floorBMP, nav2d
    QPushButton* Panel1;
    QSpinBox* UpDown2; // grid step
    QSpinBox* UpDown1; // auto-focus level
    QLineEdit* Edit1;
    QPushButton* Button1; // apply
    QPushButton* Button2; // cancel
    QPushButton* Button3; // close
    QPushButton* Button4; // store the default view

  protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void setControls();
    void setCaptions();
    void apply();
    void trackBarChanged(int bar, int value);
    void checkBoxPressed(int box);
    bool& flag(int box);
    void autozoomText();

    Hooks m_hooks;
    ViewState m_working;
    ViewState m_saved;
    bool m_defaultViewChanged = false;
    bool m_activated = false;
    bool m_filling = false;
    QLabel* m_labels[3]{};
};
