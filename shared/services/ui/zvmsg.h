#pragma once

#include <QDialog>
#include <QString>

#include <array>

class QLabel;
class QPushButton;
class QTimer;

// The program's small non-modal message and progress window. Busy code only sets a flag; the
// window follows the flag at the next timer tick, and the flag is how a long job learns that the
// user pressed the button.
class TZVMsg : public QDialog {
    Q_OBJECT

  public:
    static constexpr int lineCount = 5;
    static constexpr int tickMilliseconds = 500;

    // mainForm is the window the message is centred on.
    explicit TZVMsg(QWidget* mainForm = nullptr);

    // Lines outside 0 to 4 are ignored. Stored lines reach the window with the next showmsg.
    void setline(int line, const QString& text);
    // Language text number textnumber as the line; 0 stores an empty line.
    void setlinetext(int line, int textnumber);
    // An empty buttontext gives the button language text 11.
    void showmsg(const QString& caption, const QString& buttontext);
    void hidemsg();
    // False once hidemsg ran or the user pressed the button, even while the window still shows.
    bool isactive() const;

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QPushButton* Button1;
    QTimer* Timer1;

  public Q_SLOTS:
    void Timer1Timer();
    void Button1Click();

  protected:
    // Escape or the title bar's close button mean the same as the button: without this the next
    // tick would bring the window straight back while the job it reports on carries on.
    void reject() override;

  private:
    std::array<QLabel*, lineCount> labels() const;

    std::array<QString, lineCount> m_lines;
    bool m_visible = false;
};
