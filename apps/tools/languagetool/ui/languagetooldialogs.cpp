/*
 * Supplies the real dialogs behind the LanguageToolDialogs functions. Each function captures the
 * parent pointer, so the set must not be used after that widget is gone.
 */
#include "apps/tools/languagetool/ui/languagetooldialogs.h"

#include "platform/zvpath.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QWidget>

namespace {

const QString fileFilter = QStringLiteral("Language files (*.zvw);;All files (*)");
const QString includeFilter = QStringLiteral("Include files (*.Inc);;All files (*)");

// The offered name picks the filter, and the comparison is case-sensitive: a name ending in ".Inc"
// gets the include filter, any other the language filter.
QString filterFor(const QString& fileName) {
    return fileName.endsWith(QStringLiteral(".Inc")) ? includeFilter : fileFilter;
}

} // namespace

LanguageToolDialogs standardDialogs(QWidget* parent) {
    LanguageToolDialogs dialogs;
    dialogs.openFile = [parent](const QString& folder, const QString& fileName) {
        return QFileDialog::getOpenFileName(parent, QString(), zvpath::join(folder, fileName),
                                            filterFor(fileName));
    };
    dialogs.saveFile = [parent](const QString& folder, const QString& fileName) {
        return QFileDialog::getSaveFileName(parent, QString(), zvpath::join(folder, fileName),
                                            filterFor(fileName));
    };
    dialogs.confirm = [parent](const QString& question) {
        // The title is read at each call, so a title set after the dialogs were built still
        // appears. Any answer other than Yes, closing the box included, counts as No.
        return QMessageBox::question(parent, parent ? parent->windowTitle() : QString(),
                                     question) == QMessageBox::Yes;
    };
    dialogs.notify = [parent](const QString& message) {
        QMessageBox::information(parent, parent ? parent->windowTitle() : QString(), message);
    };
    return dialogs;
}
