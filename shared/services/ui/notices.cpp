/*
 * Logs a program's notices and, where boxes are on, shows them in non-modal boxes. The map m_open
 * ties a text to its box, so a repeated text finds the box that is still open.
 */
#include "shared/services/ui/notices.h"

#include <QApplication>
#include <QMessageBox>

bool headless() {
    const QString platform = QGuiApplication::platformName();
    return platform == u"offscreen" || platform == u"minimal";
}

void setprogramname(const QString& name) { QCoreApplication::setApplicationName(name); }

Notices::Notices(Category category, QWidget* owner, bool boxes)
    : QObject(owner), m_category(category), m_owner(owner), m_boxes(boxes) {}

QMessageBox* Notices::show(const QString& text) {
    qCWarning(m_category).noquote() << text;
    if (!m_boxes)
        return nullptr;
    QPointer<QMessageBox>& box = m_open[text];
    // A box deletes itself on closing, which clears the QPointer; the same text then gets a new
    // box here.
    if (!box) {
        box = new QMessageBox(QMessageBox::Information, QCoreApplication::applicationName(), text,
                              QMessageBox::Ok, m_owner);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::NonModal);
    }
    box->show();
    box->raise();
    return box;
}

std::function<void(const QString&)> Notices::handler() {
    // The function captures this, so it must not be called once the Notices object is destroyed.
    return [this](const QString& text) { show(text); };
}
