/*
 * Sends each request by setting one key to true in the shared ini file; the two public functions
 * differ only in that key.
 */
#include "apps/main/gatewayrequest.h"

#include "apps/main/shelllog.h"
#include "platform/zvpath.h"
#include "shared/services/inidocument.h"

namespace {

bool request(const QString& localdir, const QString& key) {
    // Without a folder there is no file to address, so the request ends before the update.
    if (localdir.isEmpty())
        return false;
    QString error;
    // The change sets a single key inside the update, so a request still pending under the other
    // key stays in place.
    const bool done = IniDocument::update(
        zvpath::join(localdir, QStringLiteral("ZV20Bivex.ini")),
        [&key](IniDocument& ini) { ini.writeBool(QStringLiteral("popup"), key, true); }, &error);
    if (!done)
        qCWarning(shellCategory).noquote() << "ZV20Bivex.ini:" << key << "not written:" << error;
    return done;
}

} // namespace

bool requestGatewayPopup(const QString& localdir) {
    return request(localdir, QStringLiteral("popup"));
}

bool requestGatewayClose(const QString& localdir) {
    return request(localdir, QStringLiteral("close"));
}
