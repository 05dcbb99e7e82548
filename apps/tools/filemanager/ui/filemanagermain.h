#pragma once

#include <QWidget>

#include <functional>

class CleanupSequence;
class QLabel;
class QPushButton;
class TLanguage;

// The clean-up window: the picture, the title, the status line, the file being examined and the
// buttons that minimise and close it. It has no border and runs the sequence from its first
// showing; closing it waits for the file in hand.
class TFileManagerMain : public QWidget {
    Q_OBJECT

  public:
    static constexpr int clientWidth = 622;
    static constexpr int clientHeight = 333;

    // `stopWorker` ends a running step before the window closes.
    TFileManagerMain(CleanupSequence& sequence, TLanguage& language,
                     std::function<void()> stopWorker, QWidget* parent = nullptr);

    QLabel* Image1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QPushButton* Button1;
    QPushButton* Button2;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void restore();

    CleanupSequence& m_sequence;
    std::function<void()> m_stopWorker;
};
