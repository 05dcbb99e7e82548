#pragma once

#include <QObject>
#include <QString>

class QPrinter;
class QWidget;
class TLanguage;

// The printer side of the setup printout: reads the setup file as last saved, offers the print
// dialog and prints through QPrinter. Without any printer installed the dialog starts on a PDF
// file in the user's documents folder.
class TSetupPrint : public QObject {
    Q_OBJECT

  public:
    TSetupPrint(const TLanguage& language, QWidget* parent);

    // Menu Print of the tree window. Nothing is printed when the dialog is cancelled; a setup
    // file that is there but cannot be read is named in an error box instead of printing an
    // empty plant.
    void PrintSetup(const QString& dataFolder, const QString& headline);

    // The same print straight onto a printer already set up (a PDF file for tests), without a
    // dialog. Returns the page count; 0 with the reason in `error` when nothing was printed.
    int printto(QPrinter& printer, const QString& dataFolder, const QString& headline,
                QString* error = nullptr);
    // An A4 PDF file at `path`.
    int printtopdf(const QString& path, const QString& dataFolder, const QString& headline,
                   QString* error = nullptr);

  private:
    const TLanguage& m_language;
    QWidget* m_parent;
};
