#pragma once

#include "apps/custif/dravikinterface.h"
#include "shared/services/ui/modalboxwatch.h"

#include <QTimer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QRadioButton;
class QTableWidget;

// The window of DravikIF: the error line, the mixers' grid, the connection mark and the time of
// the last tick. Its two timers drive the interface: Boot sets the connection up, Timer1 runs
// the exchange once a second. A start error's box closes when the main program is gone, so that
// the program ends then as it does from the exchange.
class TDVK_Interface : public QWidget {
    Q_OBJECT
  public:
    static constexpr int gridRows = 257;
    static constexpr int gridColumns = 10;

    explicit TDVK_Interface(DravikInterface& logic, QWidget* parent = nullptr);

    // Shows the logic's state; the timers call it after each tick.
    void refresh();
    // The timers' work, callable directly.
    void BootTimer();
    void Timer1Timer();

    QTimer& bootTimer() { return m_boot; }
    QTimer& exchangeTimer() { return m_timer1; }

  Q_SIGNALS:
    // The program should end (configuration or connection error, or the main program gone).
    void finished(int exitCode);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void showMessages(const QStringList& messages);

    DravikInterface& m_logic;
    QLineEdit* m_edit1;
    QTableWidget* m_grid;
    QRadioButton* m_connected;
    QLabel* m_label1;
    QTimer m_boot;
    QTimer m_timer1;
    // Closes a box of the program's own once the main program is gone.
    ModalBoxWatch m_modalBoxes{m_logic.mainProgram()};
};
