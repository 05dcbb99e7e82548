#pragma once

#include <QDateTime>
#include <QString>

class IniDocument;
class QPagedPaintDevice;
class TLanguage;

// The printout of the whole plant configuration: a title, two central controls and then two
// zones to a page, a page per station, the special stations compact (a new page when the line
// counter has passed half the page), three diverters to a page, every page numbered at its
// bottom. It draws on any paged device (a printer, a PDF file) and reads the setup file's
// document as loaded, never the disk.
//
// A block that would run past the bottom margin starts a new page of its own instead of losing
// its lower rows; wherever blocks fit, the pages are those the sheets always had.
class SetupPrint {
  public:
    explicit SetupPrint(const TLanguage& language);

    // Prints everything and returns the number of pages; 0 when the device could not be
    // painted on (a PDF file that cannot be written, a printer that refused the job).
    int print(QPagedPaintDevice& device, const IniDocument& setup, const QString& headline,
              const QDateTime& printed) const;

    // The title line: text 303, the plant's headline, the date and time of the print in the
    // system's short date and long time format.
    QString titletext(const QString& headline, const QDateTime& printed) const;

  private:
    const TLanguage& m_language;
};
