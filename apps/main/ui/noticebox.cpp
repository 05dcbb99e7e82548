/*
 * Shows a message in a modeless box that frees itself when closed; the caller returns at once and
 * keeps no pointer to it.
 */
#include "apps/main/ui/noticebox.h"

#include <QGuiApplication>
#include <QMessageBox>

bool headless() {
    const QString platform = QGuiApplication::platformName();
    return platform == u"offscreen" || platform == u"minimal";
}

void showNotice(const QString& text) {
    if (headless())
        return;
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Zelva"), text);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}
