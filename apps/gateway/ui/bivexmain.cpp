/*
 * Makes the gateway's frameless white main window at the size of its plate, and loads or saves its
 * placement only when the caller asks.
 */
#include "apps/gateway/ui/bivexmain.h"

#include "shared/link/presencenames.h"
#include "shared/services/ui/formplacement.h"

#include <QLoggingCategory>
#include <QPalette>

Q_LOGGING_CATEGORY(lcGatewayMain, "zelva.gateway.main", QtWarningMsg)

namespace {

// The plate is as large as the picture it was designed around.
constexpr QSize plateSize(593, 161);

} // namespace

TBivexMain::TBivexMain(QWidget* parent) : QWidget(parent, Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("BivexMain"));
    setWindowTitle(presence::title(presence::gateway));
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    // Matters when a parent is given: a child widget does not fill its own background.
    setAutoFillBackground(true);
    resize(plateSize);
}

void TBivexMain::restorePlacement() { loadform(*this); }

void TBivexMain::savePlacement() const {
    QString error;
    // A failed save ends in the log; the caller is not told.
    if (!saveform(*this, &error))
        qCWarning(lcGatewayMain) << "The main window's placement was not saved:" << error;
}
