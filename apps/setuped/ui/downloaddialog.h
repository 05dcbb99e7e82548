#pragma once

#include "apps/setuped/download.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class TLanguage;

// The window of Load from CC ("Setup Transfer"): the central control's number, the button of the
// mode it was opened in and the progress lines. The download itself runs in SetupDownload and
// goes on when the window closes.
class TDownload : public QDialog {
    Q_OBJECT

  public:
    // `confirm` asks the question before the window opens (a message box in the program).
    TDownload(SetupDownload& download, TLanguage& language,
              std::function<bool(const QString&)> confirm, QWidget* parent = nullptr);

    // Mode 0: setup, 1: users; other modes do nothing. False when the question was answered No.
    bool ShowDownload(int mode, const properties& settings);

    QLabel* Label1;
    QSpinBox* Edit1;
    QPushButton* Button1; // Load Setup from CC
    QPushButton* Button2; // Load Users from CC
    QPlainTextEdit* Memo1;

  private:
    void Button1Click(SetupDownload::Kind kind);

    SetupDownload& m_download;
    TLanguage& m_language;
    std::function<bool(const QString&)> m_confirm;
};
