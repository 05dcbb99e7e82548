#pragma once

#include <QString>

#include <functional>

class QWidget;

// What the language tool asks the user and tells them. Tests put answers in place of the
// dialogs.
struct LanguageToolDialogs {
    // A file to read or to write, starting in `folder` with `fileName` offered; empty when the
    // user cancels.
    std::function<QString(const QString& folder, const QString& fileName)> openFile;
    std::function<QString(const QString& folder, const QString& fileName)> saveFile;
    // Yes or No.
    std::function<bool(const QString& question)> confirm;
    std::function<void(const QString& message)> notify;
};

// File dialogs and message boxes over `parent`.
LanguageToolDialogs standardDialogs(QWidget* parent);
