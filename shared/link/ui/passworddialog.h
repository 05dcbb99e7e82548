#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// The small modal dialog in which a user types a password before a protected action. It only
// collects the text: the caller empties `Password`, sets caption and prompt, shows the dialog
// modally and compares the text with passwordMatches (passwordcheck.h).
class TPasswordDlg : public QDialog {
    Q_OBJECT

  public:
    static constexpr int focusDelayMs = 500;

    explicit TPasswordDlg(QWidget* parent = nullptr);

    // Kind 0 sets the window caption, kind 1 the prompt; other kinds do nothing.
    void settext(int kind, const QString& text);

    QLabel* Label1;
    QLineEdit* Password;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    // Gives the edit the keyboard focus once the dialog is fully shown, then stops.
    QTimer* Timer1;

  protected:
    void showEvent(QShowEvent* event) override;
};
