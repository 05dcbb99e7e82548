/*
 * Builds the window of the reading module and serves as the display of its poll object. Control
 * comes from m_poll: the timer's callback runs it, and it works through the port, the window and
 * the player that it was handed as references. The display methods merely write texts or change
 * visibility, so the reading logic stays out of the window.
 */
#include "apps/panel/ui/dravikmodul.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

namespace {

const std::array<QString, dravik::fieldCount>& fieldLabels() {
    static const std::array<QString, dravik::fieldCount> labels = {
        QStringLiteral("Flaschennummer:"), QStringLiteral("Mischer ID:"),
        QStringLiteral("Chargennummer:"),  QStringLiteral("Dravik Chargennummer:"),
        QStringLiteral("Auftragsnummer:"), QStringLiteral("Produktnummer:"),
        QStringLiteral("Produktversion:"), QStringLiteral("Produktalternative:"),
        QStringLiteral("Produktname:"),    QStringLiteral("Letzte Änderung:"),
        QStringLiteral("Probe am:"),
    };
    return labels;
}

} // namespace

// m_poll is declared last in the class, so the port, timer and player it refers to exist before it
// and are destroyed after it. The timer's callback names m_poll before that member is built, which
// holds as long as the timer does not fire during construction.
TDravikModul::TDravikModul(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      Timer1([this] { m_poll.Timer1Timer(); }), m_poll(ZComm1, Timer1, *this, MediaPlayer1) {
    setObjectName(QStringLiteral("DravikModul"));
    setWindowTitle(QStringLiteral("Dravik Lesemodul"));

    auto* layout = new QGridLayout(this);
    auto* fields = new QVBoxLayout;
    fields->setSpacing(2);
    QFont tahoma(QStringLiteral("Tahoma"));
    for (int i = 0; i < dravik::fieldCount; ++i) {
        EditLabel[i] = new QLabel(fieldLabels()[i], this);
        LabeledEdit[i] = new QLineEdit(QStringLiteral("0000"), this);
        LabeledEdit[i]->setObjectName(QStringLiteral("LabeledEdit%1").arg(i + 1));
        LabeledEdit[i]->setFont(tahoma);
        LabeledEdit[i]->setReadOnly(true);
        LabeledEdit[i]->setMinimumWidth(260);
        EditLabel[i]->setBuddy(LabeledEdit[i]);
        fields->addWidget(EditLabel[i]);
        fields->addWidget(LabeledEdit[i]);
    }
    fields->addStretch();
    layout->addLayout(fields, 0, 0);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setMinimumWidth(300);
    layout->addWidget(Memo1, 0, 1);
    // A single border: the window keeps the size of its contents.
    setFixedSize(sizeHint());
}

void TDravikModul::startmodul(const PanelOptions& options) { m_poll.startmodul(options); }

void TDravikModul::addline(const QString& line) { Memo1->appendPlainText(line); }

void TDravikModul::clearlog() { Memo1->clear(); }

void TDravikModul::showmodule() {
    // Centring on the panel's screen happens at the first call alone; later calls leave the window
    // where the user has moved it.
    if (!m_placed) {
        m_placed = true;
        const QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen();
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen) {
            QRect frame = rect();
            frame.moveCenter(screen->geometry().center());
            move(frame.topLeft());
        }
    }
    show();
    raise();
}

void TDravikModul::hidemodule() { hide(); }

void TDravikModul::showbottle(const dravik::BottleFields& fields) {
    for (int i = 0; i < dravik::fieldCount; ++i)
        LabeledEdit[i]->setText(fields[i]);
}

// FormCloseQuery runs before the window goes. No delete-on-close is set here, so accepting just
// hides the window and the object lives on with its parent.
void TDravikModul::closeEvent(QCloseEvent* event) {
    m_poll.FormCloseQuery();
    event->accept();
}
