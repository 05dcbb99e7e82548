/*
 * Shows the progress of a StationProgrammer and steers it with one button. Whether a click cancels
 * or starts is decided by running() at that moment, and the caption follows the same test, so the
 * window keeps no state of its own about the run.
 */
#include "apps/setuped/ui/stationprogdialog.h"

#include "shared/services/language.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int textCaption = 788;
constexpr int textStart = 806;

} // namespace

TProgStatNames::TProgStatNames(StationProgrammer& programmer, TLanguage& language,
                               std::function<const IniDocument&()> setup, QWidget* parent)
    : QDialog(parent), Memo1(new QPlainTextEdit(this)), Button1(new QPushButton(this)),
      m_programmer(programmer), m_language(language), m_setup(std::move(setup)) {
    setObjectName(QStringLiteral("ProgStatNames"));
    Memo1->setReadOnly(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo1);
    layout->addWidget(Button1);
    resize(480, 360);
    connect(Button1, &QPushButton::clicked, this, &TProgStatNames::Button1Click);
    connect(&m_programmer, &StationProgrammer::line, Memo1, &QPlainTextEdit::appendPlainText);
    // A run can end without a click, so the caption is set on this signal as well.
    connect(&m_programmer, &StationProgrammer::stopped, this, &TProgStatNames::settexts);
    settexts();
}

void TProgStatNames::settexts() {
    setWindowTitle(m_language.gettext(textCaption));
    Button1->setText(m_programmer.running() ? QStringLiteral("cancel")
                                            : m_language.gettext(textStart));
}

void TProgStatNames::Button1Click() {
    if (m_programmer.running())
        m_programmer.cancel();
    else
        m_programmer.CollectNames(m_setup());
    settexts();
}
