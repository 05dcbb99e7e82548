/*
 * Builds the fixed-size, frameless clean-up window and ties it to the sequence. Showing the window
 * starts the run; from then on the sequence's signals fill the status and file lines, bring a
 * minimised window back and close it at the end. The close button and the sequence both go through
 * close(), so closeEvent can stop the worker in either case.
 */
#include "apps/tools/filemanager/ui/filemanagermain.h"

#include "apps/tools/filemanager/cleanupsequence.h"
#include "apps/tools/filemanager/ui/cleanuppicture.h"
#include "shared/model/zvbasic.h"
#include "shared/services/language.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

#include <utility>

namespace {

constexpr int textTitle = 90;
constexpr int textStarting = 91;
constexpr int textMinimise = 95;
constexpr int textClose = 101;

constexpr int pictureTop = 8;
constexpr int titleTop = 176;
constexpr int statusTop = 228;
constexpr int fileTop = 258;
constexpr int buttonTop = 292;
constexpr int buttonWidth = 120;
constexpr int buttonHeight = 28;
constexpr int buttonGap = 24;

// A line across the whole window with its text centred, as the labels were centred on the form.
QLabel* centredLine(QWidget* parent, int top, int height, int pixelSize, bool bold,
                    const QString& family = {}) {
    auto* label = new QLabel(parent);
    QFont font = label->font();
    // The label's own family stays second in the list, to be used where the wanted font is not
    // installed.
    if (!family.isEmpty())
        font.setFamilies({family, font.family()});
    // A size in pixels stays in step with the fixed line heights, which a size in points would not
    // at another screen resolution.
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    label->setGeometry(0, top, TFileManagerMain::clientWidth, height);
    return label;
}

} // namespace

TFileManagerMain::TFileManagerMain(CleanupSequence& sequence, TLanguage& language,
                                   std::function<void()> stopWorker, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), Image1(new QLabel(this)),
      Label1(centredLine(this, titleTop, 44, 32, true, QStringLiteral("Arial Unicode MS"))),
      Label2(centredLine(this, statusTop, 24, 16, true)),
      Label3(centredLine(this, fileTop, 20, 12, false)), Button1(new QPushButton(this)),
      Button2(new QPushButton(this)), m_sequence(sequence), m_stopWorker(std::move(stopWorker)) {
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(QStringLiteral("Zelva for Windows - Filemanager"));
    setFixedSize(clientWidth, clientHeight);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    const QImage picture = cleanuppicture();
    Image1->setPixmap(QPixmap::fromImage(picture));
    Image1->setGeometry((clientWidth - picture.width()) / 2, pictureTop, picture.width(),
                        picture.height());

    Label1->setText(language.gettext(textTitle) + QStringLiteral("     ") + TZVBasic::getversion());
    Label2->setText(language.gettext(textStarting));
    // QLabel guesses the format of its text by default; a path must be shown as it is and not be
    // read as markup.
    Label3->setTextFormat(Qt::PlainText);

    Button1->setText(language.gettext(textMinimise));
    Button2->setText(language.gettext(textClose));
    // Half of what the two buttons and their gap leave free, so that the pair is centred.
    const int left = (clientWidth - 2 * buttonWidth - buttonGap) / 2;
    Button1->setGeometry(left, buttonTop, buttonWidth, buttonHeight);
    Button2->setGeometry(left + buttonWidth + buttonGap, buttonTop, buttonWidth, buttonHeight);

    connect(Button1, &QPushButton::clicked, this, &QWidget::showMinimized);
    connect(Button2, &QPushButton::clicked, this, &QWidget::close);
    connect(&m_sequence, &CleanupSequence::statusChanged, Label2, &QLabel::setText);
    connect(&m_sequence, &CleanupSequence::examining, Label3, &QLabel::setText);
    connect(&m_sequence, &CleanupSequence::restoreRequested, this, &TFileManagerMain::restore);
    connect(&m_sequence, &CleanupSequence::closeRequested, this, &QWidget::close);
}

void TFileManagerMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A show event can come again when the window is restored; start ignores the calls after the
    // first.
    m_sequence.start();
}

void TFileManagerMain::closeEvent(QCloseEvent* event) {
    // This waits until the worker has finished the file in hand, so closing can take a moment;
    // before the first step there is no thread and it returns at once.
    m_stopWorker();
    event->accept();
}

void TFileManagerMain::restore() {
    if (isMinimized())
        showNormal();
}
