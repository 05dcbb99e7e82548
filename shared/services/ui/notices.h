#pragma once

#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>

class QMessageBox;
class QWidget;

// True when no one can see a window: the offscreen or the minimal platform.
bool headless();

// The program's name as its user knows it. Every program sets it first thing, so that the boxes
// and dialogs the programs share carry one title per program.
void setprogramname(const QString& name);

// A program's notices. Each is written to the program's log category; with a display it is also
// shown in a box that does not hold the program (no nested loop: timers and threads go on), and
// the same text again raises its open box instead of stacking another.
class Notices : public QObject {
    Q_OBJECT

  public:
    // What Q_LOGGING_CATEGORY defines: the program's category.
    using Category = const QLoggingCategory& (*)();

    // `boxes`: whether notices are shown at all; without a display they only reach the log.
    explicit Notices(Category category, QWidget* owner = nullptr, bool boxes = !headless());

    // The box showing `text` (the one already open for it), or nullptr when notices are not shown.
    QMessageBox* show(const QString& text);
    // For the notice hooks of the logic (TLanguage::setNoticeHandler and the like).
    std::function<void(const QString&)> handler();

  private:
    Category m_category;
    QWidget* m_owner;
    bool m_boxes;
    std::map<QString, QPointer<QMessageBox>> m_open;
};
