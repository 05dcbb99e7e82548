#pragma once

#include "apps/main/frontendkeys.h"

#include <QPoint>
#include <QWidget>

#include <functional>

class QLabel;
class QMenu;
class QAction;
class QToolButton;
class TLanguage;

// The front-end bar TFrontEnd ("ZV20FrontEnd"): a small borderless stay-on-top window in the
// shape of its picture, the only window of the running main program. Its buttons, keys and
// context menu hand FrontEndCommand to the program.
class TFrontEnd : public QWidget {
    Q_OBJECT

  public:
    explicit TFrontEnd(TLanguage& language, std::function<void(FrontEndCommand)> command,
                       QWidget* parent = nullptr);

    // The captions and hints of the current language.
    void setcaptions();
    // The bar's close button shows "O" once the shutdown has begun.
    void markClosing();
    // While the shared data folder does not take the program's writes, the bar says so in the
    // error colour.
    void showDataFolderWritable(bool writable);

    static constexpr char16_t cannotWriteText[] = u"Shared data folder not writable!";

    QLabel* Image1;
    QToolButton* BitBtn1; // close, hidden
    QToolButton* BitBtn2; // settings, hidden
    QToolButton* BitBtn3; // programming handset
    QToolButton* BitBtn4; // history viewer
    QToolButton* BitBtn5; // 3D plant view
    QToolButton* Button1; // monitor, hidden
    QLabel* WriteAlarm;   // shown while the shared data folder cannot be written
    QMenu* PopupMenu1;
    QAction* MorvekCounter1; // hidden until the start-up offers the counter window
    QAction* Graphics1;
    QAction* History1;
    QAction* Programmer1;
    QAction* ShowCom;
    QAction* Settings1;
    QAction* SetupEd1;
    QAction* About1;
    QAction* Close1;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    QToolButton* button(const QString& caption, int x, FrontEndCommand command);
    QAction* entry(FrontEndCommand command);

    TLanguage& m_language;
    std::function<void(FrontEndCommand)> m_command;
    QPoint m_grab;
};
