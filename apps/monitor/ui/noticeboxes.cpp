/*
 * Keeps one box per distinct text: closing a box deletes it, which clears its QPointer, and the
 * next show of that text builds another.
 */
#include "apps/monitor/ui/noticeboxes.h"

#include <QMessageBox>

NoticeBoxes::NoticeBoxes(QWidget* owner) : QObject(owner), m_owner(owner) {}

void NoticeBoxes::show(const QString& text) {
    QPointer<QMessageBox>& box = m_open[text];
    if (!box) {
        box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Sonde"), text, QMessageBox::Ok,
                              m_owner);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::NonModal);
    }
    box->show();
    box->raise();
}
