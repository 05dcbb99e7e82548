#pragma once

#include "apps/panel/dravikpoll.h"
#include "apps/panel/dravikpolltimer.h"
#include "apps/panel/ui/dravikplayer.h"
#include "shared/serial/zcomm.h"

#include <QWidget>

#include <array>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
struct PanelOptions;

// TDravikModul, the customer reading module: a small window over the panel that shows the
// bottle the reader last read, with its sample data, and the bytes the reader sent. Hidden until
// the reader reports a bottle label; a "nothing read" hides it again. Closing it stops the polls
// and closes the port.
class TDravikModul : public QWidget, public DravikDisplay {
    Q_OBJECT
  public:
    explicit TDravikModul(QWidget* parent = nullptr);

    // Starts the polls when the options name a port.
    void startmodul(const PanelOptions& options);

    DravikPoll& poll() { return m_poll; }
    TZComm& comm() { return ZComm1; }
    DravikPollTimer& timer() { return Timer1; }

    void addline(const QString& line) override;
    void clearlog() override;
    void showmodule() override;
    void hidemodule() override;
    void showbottle(const dravik::BottleFields& fields) override;

    QPlainTextEdit* Memo1;
    // LabeledEdit1 to LabeledEdit11.
    std::array<QLineEdit*, dravik::fieldCount> LabeledEdit{};
    std::array<QLabel*, dravik::fieldCount> EditLabel{};

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    TZComm ZComm1;
    DravikQtTimer Timer1;
    DravikPlayer MediaPlayer1;
    DravikPoll m_poll;
    bool m_placed = false;
};
