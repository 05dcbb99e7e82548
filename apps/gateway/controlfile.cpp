/*
 * Reads and resets the two request flags that the main program leaves in an ini file. resetclose()
 * clears the close flag whatever it holds, while take() looks first and starts an update only when
 * a request is set. With an empty local directory the path stays empty, and both return without
 * touching a file.
 */
#include "apps/gateway/controlfile.h"

#include "apps/gateway/portslog.h"
#include "platform/zvpath.h"
#include "shared/services/inidocument.h"

#include <QFileInfo>

namespace {

QString text(const char16_t* s) { return QString::fromUtf16(s); }

ControlRequests readRequests(const IniDocument& ini) {
    const QString section = text(ControlFile::section);
    return {ini.readBool(section, text(ControlFile::popupKey), false),
            ini.readBool(section, text(ControlFile::closeKey), false)};
}

} // namespace

ControlFile::ControlFile(const QString& localdir)
    : m_path(localdir.isEmpty() ? QString() : zvpath::join(localdir, text(fileName))) {}

bool ControlFile::resetclose() {
    if (m_path.isEmpty())
        return false;
    QString error;
    const bool done = IniDocument::update(
        m_path, [](IniDocument& ini) { ini.writeBool(text(section), text(closeKey), false); },
        &error);
    if (!done)
        qCWarning(lcGatewayPorts).noquote()
            << QStringLiteral("The close request in %1 could not be reset: %2").arg(m_path, error);
    return done;
}

ControlRequests ControlFile::take() {
    if (m_path.isEmpty() || !QFileInfo::exists(m_path))
        return {};
    IniDocument peek;
    if (!peek.open(m_path)) {
        qCWarning(lcGatewayPorts).noquote() << peek.errorString();
        return {};
    }
    const ControlRequests seen = readRequests(peek);
    if (!seen.popup && !seen.close)
        return {};

    ControlRequests taken;
    QString error;
    const bool done = IniDocument::update(
        m_path,
        [&taken](IniDocument& ini) {
            // Read again because the file may have changed since the peek: if only popup was seen
            // but close has been set meanwhile, both are returned and both reset.
            taken = readRequests(ini);
            if (taken.popup)
                ini.writeBool(text(section), text(popupKey), false);
            if (taken.close)
                ini.writeBool(text(section), text(closeKey), false);
        },
        &error);
    if (done)
        return taken;
    ++m_failedResets;
    qCWarning(lcGatewayPorts).noquote()
        << QStringLiteral("The requests in %1 could not be reset: %2").arg(m_path, error);
    // The flags of the peek count here, since the update may have failed before filling taken. A
    // flag still set in the file is returned again at the next tick.
    return seen;
}
