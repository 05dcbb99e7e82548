#pragma once

#include "shared/services/tcolor.h"

#include <QWidget>

class QLabel;
class QPushButton;

// TAlert: the large coloured window over the middle of the panel that reports a watched
// device's error state. Not modal; OK or Esc close it.
class TAlert : public QWidget {
    Q_OBJECT
  public:
    explicit TAlert(QWidget* parent = nullptr);
    // Sizes it to half the main window, centred on it, and shows it on top.
    void showalert(const QRect& mainwindow, const QString& title, const QString& message,
                   TColor colour);

    QLabel* Label1;
    QLabel* Label2;
    QPushButton* Button1;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void centreLabels();
};
