#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <map>

class QMessageBox;
class QWidget;

// The monitor's short messages ("No CAN-file found!", "Timeout", "Message denied", ...) in boxes
// that do not stop the window: a page search goes on while one is shown, and a timer that meets
// the same condition again raises the open box instead of stacking another.
class NoticeBoxes : public QObject {
    Q_OBJECT

  public:
    explicit NoticeBoxes(QWidget* owner);
    void show(const QString& text);

  private:
    QWidget* m_owner;
    std::map<QString, QPointer<QMessageBox>> m_open;
};
