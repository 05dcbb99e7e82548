/*
 * Lets the user start one kind of transfer and lists its progress lines. ShowDownload has to
 * succeed before the window is opened: it asks the question, enables the button of its mode and
 * hands the settings to the download. A click then starts the download with the number in Edit1.
 * The download object belongs to the caller and must outlive the window.
 */
#include "apps/setuped/ui/downloaddialog.h"

#include "shared/services/language.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Numbers under which TLanguage holds the window's texts.
constexpr int textCcNumber = 485;
constexpr int textLoadSetup = 486;
constexpr int textCaption = 487;
constexpr int textOverwritten = 490;
constexpr int textReadFromCc = 491;
constexpr int textContinue = 492;

} // namespace

TDownload::TDownload(SetupDownload& download, TLanguage& language,
                     std::function<bool(const QString&)> confirm, QWidget* parent)
    : QDialog(parent), Label1(new QLabel(this)), Edit1(new QSpinBox(this)),
      Button1(new QPushButton(this)), Button2(new QPushButton(this)),
      Memo1(new QPlainTextEdit(this)), m_download(download), m_language(language),
      m_confirm(std::move(confirm)) {
    setObjectName(QStringLiteral("Download"));
    // Design texts, until ShowDownload sets the language texts.
    setWindowTitle(QStringLiteral("Setup Transfer"));
    Label1->setText(QStringLiteral("CC Number:"));
    Button1->setText(QStringLiteral("Load Setup from CC"));
    Button2->setText(QStringLiteral("Load Users from CC"));
    // The spin box keeps its value within these limits, so start gets no number outside 1 to 254.
    Edit1->setRange(1, 254);
    Edit1->setValue(1);
    Memo1->setReadOnly(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Edit1);
    layout->addWidget(Button1);
    layout->addWidget(Button2);
    layout->addWidget(Memo1);
    resize(360, 320);
    connect(Button1, &QPushButton::clicked, this,
            [this] { Button1Click(SetupDownload::Kind::Setup); });
    connect(Button2, &QPushButton::clicked, this,
            [this] { Button1Click(SetupDownload::Kind::Users); });
    // Connected once for the life of Memo1, so lines are also collected while the window is
    // closed.
    connect(&m_download, &SetupDownload::line, Memo1, &QPlainTextEdit::appendPlainText);
}

bool TDownload::ShowDownload(int mode, const properties& settings) {
    if (mode != 0 && mode != 1)
        return false;
    Button1->setEnabled(mode == 0);
    Button2->setEnabled(mode == 1);
    const QString question = m_language.gettext(textReadFromCc) + u'\n' +
                             m_language.gettext(textOverwritten) + u'\n' +
                             m_language.gettext(textContinue);
    // After a No the download's settings, the texts and the old progress lines stay as they were.
    if (!m_confirm(question))
        return false;
    m_download.setproperties(settings);
    setWindowTitle(m_language.gettext(textCaption));
    Label1->setText(m_language.gettext(textCcNumber));
    Button1->setText(m_language.gettext(textLoadSetup));
    Memo1->clear();
    return true;
}

void TDownload::Button1Click(SetupDownload::Kind kind) {
    // Tested before the memo is cleared, so a click during a running download does not wipe its
    // lines.
    if (m_download.busy())
        return;
    Memo1->clear();
    m_download.start(kind, Edit1->value());
}
