#pragma once

#include <QByteArray>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <stdexcept>

// The export tests read their files back with programs no one here wrote: pdfinfo and pdftotext
// for printouts, the system's Python with openpyxl for spreadsheets.
namespace outsidereaders {

// What the program writes to standard output. A program that fails, crashes or runs longer than
// a minute throws, with what it wrote to standard error.
inline QByteArray runtool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        throw std::runtime_error((program + QStringLiteral(" failed: ")).toStdString() +
                                 process.readAllStandardError().toStdString());
    return process.readAllStandardOutput();
}

// pdfinfo's report on the file: page count, page size and so on.
inline QString pdfinfo(const QString& pdf) {
    return QString::fromUtf8(runtool(QStringLiteral("pdfinfo"), {pdf}));
}

// -1 when pdfinfo names no page count.
inline int pdfpagecount(const QString& pdf) {
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(pdfinfo(pdf));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The text of one page (counted from 1) in its printed layout.
inline QString pdfpagetext(const QString& pdf, int page) {
    const QString number = QString::number(page);
    return QString::fromUtf8(runtool(QStringLiteral("pdftotext"),
                                     {QStringLiteral("-layout"), QStringLiteral("-f"), number,
                                      QStringLiteral("-l"), number, pdf, QStringLiteral("-")}));
}

} // namespace outsidereaders
