/*
 * Shows a small message window that is steered by the flag m_visible rather than by direct calls
 * to show and hide. Text is first stored by setline or setlinetext, then showmsg copies it to the
 * labels and sets the flag. The button, reject and hidemsg clear the flag, and Timer1Timer brings
 * the window in line with it, which needs a running event loop.
 */
#include "shared/services/ui/zvmsg.h"

#include "shared/services/language.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

constexpr int clientWidth = 380;
constexpr int clientHeight = 170;
constexpr int firstLineTop = 12;
constexpr int lineSpacing = 20;
constexpr int buttonWidth = 100;
constexpr int buttonHeight = 28;
constexpr int buttonTop = 128;
constexpr int textClose = 11;

} // namespace

TZVMsg::TZVMsg(QWidget* mainForm)
    : QDialog(mainForm), Label1(new QLabel(this)), Label2(new QLabel(this)),
      Label3(new QLabel(this)), Label4(new QLabel(this)), Label5(new QLabel(this)),
      Button1(new QPushButton(this)), Timer1(new QTimer(this)) {
    setObjectName(QStringLiteral("ZVMsg"));
    setModal(false);
    setFixedSize(clientWidth, clientHeight);
    const auto all = labels();
    // The lines start at 12, 32, 52, 72 and 92, which leaves them above the button at 128.
    for (int line = 0; line < lineCount; ++line)
        all[line]->move(0, firstLineTop + line * lineSpacing);
    // Centres the button: (380 - 100) / 2 puts its left edge at 140.
    Button1->setGeometry((clientWidth - buttonWidth) / 2, buttonTop, buttonWidth, buttonHeight);
    connect(Button1, &QPushButton::clicked, this, &TZVMsg::Button1Click);
    Timer1->setInterval(tickMilliseconds);
    connect(Timer1, &QTimer::timeout, this, &TZVMsg::Timer1Timer);
    Timer1->start();
}

void TZVMsg::setline(int line, const QString& text) {
    if (line < 0 || line >= lineCount)
        return;
    m_lines[line] = text;
}

void TZVMsg::setlinetext(int line, int textnumber) {
    setline(line, textnumber == 0 ? QString() : langtext(textnumber));
}

void TZVMsg::showmsg(const QString& caption, const QString& buttontext) {
    setWindowTitle(caption);
    const auto all = labels();
    for (int line = 0; line < lineCount; ++line) {
        QLabel* label = all[line];
        label->setText(m_lines[line]);
        // The label must take the size of its new text first, because the centring below uses its
        // width.
        label->adjustSize();
        label->move(width() / 2 - label->width() / 2, label->y());
    }
    Button1->setText(buttontext.isEmpty() ? langtext(textClose) : buttontext);
    m_visible = true;
}

void TZVMsg::hidemsg() { m_visible = false; }

bool TZVMsg::isactive() const { return m_visible; }

// Acts when the flag and the window differ, so a flag that is set and cleared between two ticks
// shows nothing.
void TZVMsg::Timer1Timer() {
    if (m_visible && !isVisible())
        show();
    else if (!m_visible && isVisible())
        hide();
}

void TZVMsg::Button1Click() { m_visible = false; }

void TZVMsg::reject() {
    // Cleared before the window is hidden; a flag left set would make the next tick show the
    // window again.
    m_visible = false;
    QDialog::reject();
}

std::array<QLabel*, TZVMsg::lineCount> TZVMsg::labels() const {
    return {Label1, Label2, Label3, Label4, Label5};
}
