#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class TLanguage;
class TMorvekCounter;

// The counter window: the counters of the zones and the counter log of a TMorvekCounter, which
// keeps running and writing while the window is hidden. Escape closes (hides) the window;
// Shift+Delete clears all counters.
class MorvekCounterWindow : public QWidget {
    Q_OBJECT

  public:
    // Asks the user for a file to save the log to; empty when the user cancelled.
    using FileNameAsker = std::function<QString(QWidget* parent)>;

    MorvekCounterWindow(TMorvekCounter& counter, const TLanguage& language,
                        QWidget* parent = nullptr);

    // Tests replace the file dialog.
    void setFileNameAsker(FileNameAsker asker) { m_askFileName = std::move(asker); }

    QTableWidget* grid() const { return AdvStringGrid1; }
    QPlainTextEdit* memo() const { return Memo1; }
    QPushButton* saveButton() const { return Button1; }
    QPushButton* saveAndClearButton() const { return Button2; }

  protected:
    bool event(QEvent* event) override;

  private:
    void FormActivate();
    void Button1Click();
    void Button2Click();
    void setCaptions();
    void showCounters();
    void appendLog(const QStringList& lines);
    void clearLog();

    TMorvekCounter& m_counter;
    const TLanguage& m_language;
    FileNameAsker m_askFileName;
    int m_memoLines = 0;

    QLabel* Label1;
    QLabel* Label2;
    QTableWidget* AdvStringGrid1;
    QPlainTextEdit* Memo1;
    QPushButton* Button1;
    QPushButton* Button2;
};
