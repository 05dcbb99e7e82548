/*
 * Lets the user pick a program language in a dialog. A change in the list sets the current code at
 * once, but texts are read only when OK is pressed. Opening the dialog clears the loaded mark, so
 * afterwards isloaded tells the caller whether a confirmed choice was loaded.
 */
#include "shared/services/ui/languagechooser.h"

#include "shared/model/zvbasic.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

LanguageChooser::LanguageChooser(TLanguage& language, QWidget* parent)
    : QDialog(parent), m_language(language), m_picture(new QLabel(this)),
      m_list(new QComboBox(this)), m_ok(new QPushButton(QStringLiteral("OK"), this)) {
    setObjectName(QStringLiteral("Language"));
    setWindowTitle(QStringLiteral("Zelva  "));

    m_picture->setObjectName(QStringLiteral("Image1"));
    m_list->setObjectName(QStringLiteral("ComboBox1"));
    // Rows follow languageChoices, so a row's index can go straight to selectchoice.
    for (const LanguageChoice& choice : languageChoices)
        m_list->addItem(QString::fromUtf16(choice.name), int(choice.code));
    m_ok->setObjectName(QStringLiteral("Button1"));
    m_ok->setDefault(true);

    auto* row = new QHBoxLayout;
    row->addWidget(m_list, 1);
    row->addWidget(m_ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_picture, 1);
    layout->addLayout(row);

    // Connected after the list is filled: the first addItem makes row 0 current, which would
    // otherwise switch the code to English.
    connect(m_list, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_language.selectchoice(index); });
    connect(m_ok, &QPushButton::clicked, this, &LanguageChooser::confirm);
}

void LanguageChooser::showEvent(QShowEvent* event) {
    // Showing the current choice is no choice of the user's: it must not change the code.
    {
        const QSignalBlocker quiet(m_list);
        m_list->setCurrentIndex(m_language.choiceindex());
    }
    m_list->setFocus();
    // Set rather than appended, so that showing the chooser again does not repeat the version.
    setWindowTitle(QStringLiteral("Zelva  ") + TZVBasic::getversion());
    m_language.clearloaded();
    QDialog::showEvent(event);
}

// The dialog closes with accept even if the load failed, so the dialog's result alone does not
// prove that texts were loaded.
void LanguageChooser::confirm() {
    m_language.loadlanguage(m_language.getlanguage());
    accept();
}
