/*
 * Runs open, reserve, fill and commit on one WholeFile in that order and stops at the first
 * failure, so commit is reached only after fill returned true.
 */
#include "shared/model/wholefilewrite.h"

ZvResult writewholefile(const QString& path, int64_t size,
                        const std::function<bool(WholeFile&)>& fill, QString* reason) {
    WholeFile file(path, size);
    const auto failed = [&](ZvResult result) {
        if (reason)
            *reason = file.errorString();
        return result;
    };
    if (!file.open())
        return failed(ZvResult::NotOpen);
    if (!file.reserve() || !fill(file) || !file.commit())
        return failed(ZvResult::Refused);
    return ZvResult::Done;
}
