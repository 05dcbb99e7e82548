/*
 * Builds the alarm window once and reuses it: the constructor lays out a bold headline, a wrapped
 * advice text and a button, and showalert then only renews the texts and shows or closes the same
 * window.
 */
#include "apps/gateway/ui/alert.h"

#include "shared/services/language.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int captionText = 62;
constexpr int headlineText = 60;
constexpr int adviceText = 61;

} // namespace

TAlert::TAlert(TLanguage& language, QWidget* parent)
    : QWidget(parent, Qt::Window), m_language(language), m_label1(new QLabel(this)),
      m_label2(new QLabel(this)) {
    setObjectName(QStringLiteral("Alert"));
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label2->setObjectName(QStringLiteral("Label2"));
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("Button1"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    QFont headline = m_label1->font();
    headline.setBold(true);
    m_label1->setFont(headline);
    m_label2->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label1);
    layout->addWidget(m_label2);
    layout->addWidget(close, 0, Qt::AlignRight);
    setcaptions();
    move(position);
}

void TAlert::showalert(bool show) {
    setcaptions();
    if (!show) {
        // Closing hides the window without destroying it, as delete-on-close is not set here, so a
        // later call can show it again.
        close();
        return;
    }
    // A window the operator dragged away returns to the fixed place at each showing.
    move(position);
    QWidget::show();
    raise();
}

void TAlert::setcaptions() {
    setWindowTitle(m_language.gettext(captionText));
    m_label1->setText(m_language.gettext(headlineText));
    m_label2->setText(m_language.gettext(adviceText));
}
