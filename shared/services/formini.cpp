/*
 * Opens and saves the instance's own document, while window placements pass through a short-lived
 * IniDocument at a process-wide path that setfilename must set first.
 */
#include "shared/services/formini.h"

#include "shared/services/filelock.h"

#include <mutex>

namespace {

std::mutex placementMutex;

// Callers hold placementMutex while they use the reference, so getfilename hands out a copy.
QString& placementFile() {
    static QString path;
    return path;
}

} // namespace

TFormIni& TFormIni::instance() {
    static TFormIni ini;
    return ini;
}

bool TFormIni::openini(const QString& path) { return m_document.open(path); }

bool TFormIni::saveini() { return m_document.save(); }

void TFormIni::setfilename(const QString& path) {
    const std::lock_guard guard(placementMutex);
    placementFile() = path;
}

QString TFormIni::getfilename() {
    const std::lock_guard guard(placementMutex);
    return placementFile();
}

bool TFormIni::saveform(const QString& formName, const WindowPlacement& placement, QString* error) {
    const QString path = getfilename();
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("No placement file is set.");
        return false;
    }
    // The file is loaded afresh under its lock, so entries saved meanwhile by other programs
    // survive; placementMutex is already released here.
    return IniDocument::update(
        path, [&](IniDocument& ini) { writePlacement(ini, formName, placement); }, error);
}

std::optional<WindowPlacement> TFormIni::loadform(const QString& formName,
                                                  const WindowPlacement& current) {
    IniDocument ini;
    // An unset path is empty, which open refuses, so the result is nullopt.
    if (!ini.open(getfilename()))
        return std::nullopt;
    return readPlacement(ini, formName, current);
}
