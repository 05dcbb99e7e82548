/*
 * Answers the tree's questions with modal windows, each call blocking until the user has replied;
 * the prompt is borrowed and must outlive this object.
 */
#include "apps/setuped/ui/widgetdialogs.h"

#include "apps/setuped/ui/valueprompt.h"

#include <QMessageBox>

WidgetDialogs::WidgetDialogs(QWidget* owner, TWert& prompt, std::function<QPoint()> place)
    : m_owner(owner), m_prompt(prompt), m_place(std::move(place)) {}

std::optional<QString> WidgetDialogs::askvalue(const QString& title, const QString& defaulttext) {
    const QPoint at = m_place();
    // An empty text confirmed with OK is still an answer; only a cancelled prompt gives nullopt.
    if (!m_prompt.ask(title, defaulttext, at.y(), at.x()))
        return std::nullopt;
    return m_prompt.value();
}

void WidgetDialogs::showerror(const QString& text) {
    QMessageBox::critical(m_owner, QString(), text, QMessageBox::Ok);
}

// Closing the box without an answer counts as No.
bool WidgetDialogs::confirm(const QString& question) {
    return QMessageBox::question(m_owner, QString(), question,
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}
