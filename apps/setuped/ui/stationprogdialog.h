#pragma once

#include "apps/setuped/stationprog.h"

#include <QDialog>

#include <functional>

class IniDocument;
class QPlainTextEdit;
class QPushButton;
class TLanguage;

// The window of Program Stations: the progress lines and one button that starts a run or
// cancels the running one. The run lives in StationProgrammer and never blocks the window.
class TProgStatNames : public QDialog {
    Q_OBJECT

  public:
    // `setup` gives the setup file's document as last saved, for the list of stations.
    TProgStatNames(StationProgrammer& programmer, TLanguage& language,
                   std::function<const IniDocument&()> setup, QWidget* parent = nullptr);

    QPlainTextEdit* Memo1;
    QPushButton* Button1;

    void Button1Click();

  private:
    void settexts();

    StationProgrammer& m_programmer;
    TLanguage& m_language;
    std::function<const IniDocument&()> m_setup;
};
