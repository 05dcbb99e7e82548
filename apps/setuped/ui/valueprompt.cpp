/*
 * Runs one modal prompt that is built once and reused for each question. The constructor makes the
 * widgets, ask() lays them out for the title at hand and blocks in exec(), and done() settles the
 * remembered text before the dialog ends. That text is what the caller reads after ask() has
 * returned, and it holds until the next call.
 */
#include "apps/setuped/ui/valueprompt.h"

#include "apps/setuped/promptwidth.h"

#include <QFontInfo>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int clientHeight = 80;
constexpr int buttonWidth = 100;
constexpr int buttonHeight = 25;
constexpr int margin = 8;

} // namespace

TWert::TWert(QWidget* parent)
    : QDialog(parent), Edit1(new QLineEdit(this)),
      Button1(new QPushButton(QStringLiteral("OK"), this)),
      Button2(new QPushButton(QStringLiteral("Cancel"), this)) {
    setObjectName(QStringLiteral("Wert"));
    setWindowTitle(QStringLiteral("Enter Value"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2->setObjectName(QStringLiteral("Button2"));
    // Enter anywhere in the prompt is OK; Esc is Cancel.
    Button1->setDefault(true);
    Button1->setAutoDefault(true);
    Button2->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // A starting size only: ask() sets the width again for its title and places the box and
    // buttons.
    setFixedSize(270, clientHeight);
}

bool TWert::ask(const QString& title, const QString& defaulttext, int top, int left) {
    setWindowTitle(title);
    const QFontInfo info(font());
    // The width depends on the title's length, so the layout is worked out anew at each call. At a
    // width of 270 the second button starts at x = 270 - 100 - 8 = 162, and both buttons at y = 80
    // - 25 - 8 = 47.
    const int width = promptwidth(logicalDpiY(), info.pointSizeF(), static_cast<int>(title.size()));
    setFixedSize(width, clientHeight);
    Edit1->setGeometry(margin, margin, width - 2 * margin, Edit1->sizeHint().height());
    Button1->setGeometry(margin, clientHeight - buttonHeight - margin, buttonWidth, buttonHeight);
    Button2->setGeometry(width - buttonWidth - margin, clientHeight - buttonHeight - margin,
                         buttonWidth, buttonHeight);
    Edit1->setText(defaulttext);
    Edit1->selectAll();
    Edit1->setFocus();
    // Set before exec(), so that a cancelled prompt has the new default to give back and not the
    // answer to the previous question.
    m_remembered = defaulttext;
    move(left, top);
    return exec() == QDialog::Accepted;
}

// QDialog's accept() and reject() both end here, so OK, Cancel, Esc and the close box share this
// path.
void TWert::done(int result) {
    if (result == QDialog::Accepted)
        m_remembered = Edit1->text();
    // A cancelled prompt leaves the default text in the box.
    Edit1->setText(m_remembered);
    QDialog::done(result);
}
