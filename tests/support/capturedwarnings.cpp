/*
 * Swaps in a Qt message handler that keeps the warnings of one category and passes other messages
 * to the handler before it. A handler is a plain function, so the state is global.
 */
#include "tests/support/capturedwarnings.h"

#include <QtGlobal>

#include <mutex>

namespace {

std::mutex guard;
QByteArray wanted;
QStringList captured;
QtMessageHandler previous = nullptr;

void capture(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    {
        const std::lock_guard lock(guard);
        if (type == QtWarningMsg && context.category && wanted == context.category) {
            captured.append(message);
            return;
        }
    }
    if (previous)
        previous(type, context, message);
}

} // namespace

CapturedWarnings::CapturedWarnings(const char* category) {
    const std::lock_guard lock(guard);
    wanted = category;
    captured.clear();
    previous = qInstallMessageHandler(capture);
}

CapturedWarnings::~CapturedWarnings() {
    // The old handler returns before the category is cleared, so later messages go to it directly.
    qInstallMessageHandler(previous);
    const std::lock_guard lock(guard);
    wanted.clear();
}

QStringList CapturedWarnings::messages() const {
    const std::lock_guard lock(guard);
    return captured;
}
