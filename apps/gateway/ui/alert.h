#pragma once

#include <QWidget>

class QLabel;
class TLanguage;

// The gateway's alarm "No Data on COM-Port!": a small window at a fixed place that the watchdog
// shows at every pass while a line stays dead. It never blocks: the gateway goes on serving the
// other lines while it is up, and the watchdog's fourth quiet pass closes it again.
class TAlert : public QWidget {
    Q_OBJECT

  public:
    static constexpr QPoint position{20, 20};

    explicit TAlert(TLanguage& language, QWidget* parent = nullptr);

    // Texts in the current language, then shown (true) or closed (false).
    void showalert(bool show);

  private:
    void setcaptions();

    TLanguage& m_language;
    QLabel* m_label1;
    QLabel* m_label2;
};
