#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

// The small modal prompt for one value: the number of a new central control, zone, building or
// device. The caller gives the title, the default text and the screen position and reads the
// entered text afterwards; Cancel, Esc and the close box give the default text back.
class TWert : public QDialog {
    Q_OBJECT

  public:
    explicit TWert(QWidget* parent = nullptr);

    // Shows the prompt modally; true when the user chose OK (or pressed Enter), false when he
    // cancelled.
    bool ask(const QString& title, const QString& defaulttext, int top, int left);
    // The entered text after OK, else the default text of the last ask.
    QString value() const { return m_remembered; }

    QLineEdit* Edit1;
    QPushButton* Button1; // OK
    QPushButton* Button2; // Cancel

  public Q_SLOTS:
    void done(int result) override;

  private:
    QString m_remembered;
};
