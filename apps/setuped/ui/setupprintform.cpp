/*
 * Prints the system setup on paper or into a PDF file. PrintSetup and printtopdf each prepare a
 * QPrinter, and both end in printto, which opens the setup file itself instead of taking data from
 * the tree window. A page count of zero is the sign of failure, and PrintSetup turns it into a
 * warning box.
 */
#include "apps/setuped/ui/setupprintform.h"

#include "apps/setuped/setupprint.h"
#include "platform/zvpath.h"
#include "shared/link/systemsetupfile.h"

#include <QDateTime>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

namespace {

const QString defaultPdfName = QStringLiteral("ZV2XSystemSetup.pdf");

void choosepdf(QPrinter& printer, const QString& path) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    // The printout keeps its own margins on the grid; the whole sheet is its page.
    printer.setFullPage(true);
}

} // namespace

TSetupPrint::TSetupPrint(const TLanguage& language, QWidget* parent)
    : QObject(parent), m_language(language), m_parent(parent) {}

int TSetupPrint::printto(QPrinter& printer, const QString& dataFolder, const QString& headline,
                         QString* error) {
    SystemSetupFile setup(dataFolder);
    const SetupFileState state = setup.opensetup();
    // Only these two states stop the print. In any other state the document is printed as
    // opensetup left it.
    if (state == SetupFileState::Unreadable || state == SetupFileState::FolderMissing) {
        if (error)
            *error = setup.lasterror();
        return 0;
    }
    const int pages = SetupPrint(m_language)
                          .print(printer, setup.document(), headline, QDateTime::currentDateTime());
    // The print call reports nothing but its page count, so zero gets this general reason. After a
    // successful print `error` is left untouched.
    if (pages == 0 && error)
        *error = QStringLiteral("the printer refused the job");
    return pages;
}

int TSetupPrint::printtopdf(const QString& path, const QString& dataFolder, const QString& headline,
                            QString* error) {
    QPrinter printer(QPrinter::HighResolution);
    choosepdf(printer, path);
    return printto(printer, dataFolder, headline, error);
}

void TSetupPrint::PrintSetup(const QString& dataFolder, const QString& headline) {
    QPrinter printer(QPrinter::HighResolution);
    // This must come before the dialog is built on the printer, so that the dialog starts with the
    // PDF output already chosen.
    if (QPrinterInfo::availablePrinters().isEmpty())
        choosepdf(printer,
                  zvpath::join(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                               defaultPdfName));
    QPrintDialog dialog(&printer, m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString error;
    if (printto(printer, dataFolder, headline, &error) == 0)
        QMessageBox::warning(m_parent, QString(), error);
}
