/*
 * Runs a small masked window whose buttons, menu entries, keys and close request all end in one
 * callback, m_command, which gets a FrontEndCommand; the bar itself carries none of them out. The
 * constructor builds the picture, buttons, alarm label and menu, then calls setcaptions, which
 * runs again at each show so that the wording follows the current language. As the window has no
 * frame to drag it by, the two mouse handlers move it and share m_grab.
 */
#include "apps/main/ui/frontend.h"

#include "apps/main/ui/zelvapictures.h"
#include "shared/link/presencenames.h"
#include "shared/services/language.h"
#include "shared/services/tcolor.h"
#include "shared/services/ui/bitmapregion.h"
#include "shared/services/ui/colorconvert.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

namespace {

// Language texts of the bar.
enum FrontEndText : int {
    settingsText = 2,
    closeText = 14,
    historyText = 24,
    programmerText = 25,
    graphicsText = 26,
    showGatewayText = 46,
    aboutText = 51,
    setupEditorText = 52,
    counterText = 890,
};

constexpr int buttonSize = 41;
constexpr int buttonRow = 100;
// Between the tube of the picture and the buttons.
constexpr QRect writeAlarmPlace{14, 76, 236, 20};

// The error colour of the program windows: a gradient from dark red to red.
QLabel* writeAlarm(QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf16(TFrontEnd::cannotWriteText), parent);
    label->setGeometry(writeAlarmPlace);
    label->setAlignment(Qt::AlignCenter);
    QLinearGradient gradient(0, 0, writeAlarmPlace.width(), 0);
    gradient.setColorAt(0, toQColor(TColor::darkRed));
    gradient.setColorAt(1, toQColor(TColor::red));
    QPalette palette = label->palette();
    palette.setBrush(QPalette::Window, gradient);
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    label->setAutoFillBackground(true);
    QFont font = label->font();
    font.setBold(true);
    font.setPixelSize(11);
    label->setFont(font);
    label->hide();
    return label;
}

} // namespace

TFrontEnd::TFrontEnd(TLanguage& language, std::function<void(FrontEndCommand)> command,
                     QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool),
      m_language(language), m_command(std::move(command)) {
    setObjectName(QStringLiteral("FrontEnd"));
    setWindowTitle(presence::title(presence::mainProgram));
    setFixedSize(264, 153);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0, 0, 255));
    setPalette(palette);
    setAutoFillBackground(true);

    const QImage picture = frontEndPicture();
    // Made first, so the buttons and the alarm label created later lie above the picture, which
    // fills the whole window.
    Image1 = new QLabel(this);
    Image1->setPixmap(QPixmap::fromImage(picture));
    Image1->setGeometry(rect());
    Image1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The outline is taken from the same picture the label shows, at the window's size, so that
    // shape and drawing fit.
    setMask(bitmapregion(picture, size(), false));

    BitBtn4 = button(QStringLiteral("H"), 52, FrontEndCommand::History);
    BitBtn3 = button(QStringLiteral("P"), 111, FrontEndCommand::Programmer);
    BitBtn5 = button(QStringLiteral("3D"), 170, FrontEndCommand::PlantView);
    // These three share x 0 and would cover one another if shown; the loop below hides them.
    BitBtn1 = button(QStringLiteral("X"), 0, FrontEndCommand::Close);
    BitBtn2 = button(QStringLiteral("S"), 0, FrontEndCommand::Settings);
    Button1 = button(QStringLiteral("M"), 0, FrontEndCommand::Monitor);
    for (QToolButton* hidden : {BitBtn1, BitBtn2, Button1})
        hidden->hide();
    WriteAlarm = writeAlarm(this);

    // entry appends to PopupMenu1, so the menu must exist first, and the order of the calls below
    // is the order in the menu.
    PopupMenu1 = new QMenu(this);
    MorvekCounter1 = entry(FrontEndCommand::Counter);
    MorvekCounter1->setVisible(false);
    Graphics1 = entry(FrontEndCommand::PlantView);
    History1 = entry(FrontEndCommand::History);
    Programmer1 = entry(FrontEndCommand::Programmer);
    ShowCom = entry(FrontEndCommand::ShowGateway);
    Settings1 = entry(FrontEndCommand::Settings);
    SetupEd1 = entry(FrontEndCommand::SetupEditor);
    About1 = entry(FrontEndCommand::About);
    Close1 = entry(FrontEndCommand::Close);
    // The position arrives in the picture's coordinates, while popup wants screen coordinates.
    connect(Image1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(Image1->mapToGlobal(at)); });
    // Comes last because it writes to the buttons and menu entries made above; the entries have
    // had an empty text until now.
    setcaptions();
}

QToolButton* TFrontEnd::button(const QString& caption, int x, FrontEndCommand command) {
    auto* b = new QToolButton(this);
    b->setText(caption);
    b->setGeometry(x, buttonRow, buttonSize, buttonSize);
    // Without focus on a button, key presses keep going to the bar, where keyPressEvent turns them
    // into commands.
    b->setFocusPolicy(Qt::NoFocus);
    connect(b, &QToolButton::clicked, this, [this, command] { m_command(command); });
    return b;
}

QAction* TFrontEnd::entry(FrontEndCommand command) {
    QAction* action = PopupMenu1->addAction(QString());
    connect(action, &QAction::triggered, this, [this, command] { m_command(command); });
    return action;
}

// The keys named in the hints are fixed text here, while frontEndKey decides which key gives which
// command, so a change there needs one here too.
void TFrontEnd::setcaptions() {
    const auto text = [this](int number) { return m_language.gettext(number); };
    ShowCom->setText(text(showGatewayText));
    About1->setText(text(aboutText));
    Close1->setText(text(closeText));
    BitBtn1->setToolTip(text(closeText));
    Programmer1->setText(text(programmerText));
    BitBtn3->setToolTip(QStringLiteral("F3  ") + text(programmerText));
    SetupEd1->setText(text(setupEditorText));
    History1->setText(text(historyText));
    BitBtn4->setToolTip(QStringLiteral("F2  ") + text(historyText));
    Settings1->setText(text(settingsText));
    BitBtn2->setToolTip(text(settingsText));
    Graphics1->setText(text(graphicsText));
    BitBtn5->setToolTip(QStringLiteral("F4  ") + text(graphicsText));
    MorvekCounter1->setText(text(counterText));
}

void TFrontEnd::markClosing() { BitBtn1->setText(QStringLiteral("O")); }

void TFrontEnd::showDataFolderWritable(bool writable) { WriteAlarm->setVisible(!writable); }

void TFrontEnd::showEvent(QShowEvent* event) {
    setcaptions();
    Button1->setEnabled(true);
    QWidget::showEvent(event);
}

void TFrontEnd::keyPressEvent(QKeyEvent* event) {
    if (const std::optional<FrontEndCommand> command =
            frontEndKey(event->key(), event->modifiers())) {
        m_command(*command);
        return;
    }
    QWidget::keyPressEvent(event);
}

// Alt+F4 and the window manager's close ask whether to close the system instead of closing the
// bar alone.
void TFrontEnd::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the bar open while the command is handled.
    event->ignore();
    m_command(FrontEndCommand::Close);
}

void TFrontEnd::mousePressEvent(QMouseEvent* event) {
    // Distance from the window's corner to the pointer. With the pointer at (500, 300) and the
    // window at (400, 250) it is (100, 50); moving the pointer to (520, 310) then puts the window
    // at (420, 260).
    m_grab = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void TFrontEnd::mouseMoveEvent(QMouseEvent* event) {
    // buttons() gives the buttons held during the move; button() names none for move events.
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - m_grab);
}
