#pragma once

#include <QWidget>

// The gateway's main window "Bivex": a borderless white plate that stays hidden while the lines
// run. It keeps its placement in section [BivexMain] of the gateway's placement file.
class TBivexMain : public QWidget {
    Q_OBJECT

  public:
    explicit TBivexMain(QWidget* parent = nullptr);

    // Takes the stored placement, if the file has one.
    void restorePlacement();
    // Stores the placement; failures are logged.
    void savePlacement() const;
};
