#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class RelaunchCountdown;

// The restart tool's window "Zelva Relaunch": the countdown line and the abort button. Closing
// the window aborts like the button; a failed start is shown before the window closes.
class TRelaunchMain : public QWidget {
    Q_OBJECT

  public:
    static constexpr int clientWidth = 339;
    static constexpr int clientHeight = 100;

    explicit TRelaunchMain(RelaunchCountdown& countdown, QWidget* parent = nullptr);

    // How the failure message reaches the user; a modal message box unless a caller chooses
    // otherwise.
    void setMessageShower(std::function<void(const QString&)> show);

    QLabel* Label1;
    QPushButton* Button1;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    RelaunchCountdown& m_countdown;
    std::function<void(const QString&)> m_showMessage;
};
