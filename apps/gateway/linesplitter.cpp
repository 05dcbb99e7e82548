#include "apps/gateway/linesplitter.h"

#include <utility>

bool LineSplitter::takeErrorMark() { return std::exchange(m_errorMark, false); }

qsizetype LineSplitter::skipLfAfterCr(QByteArrayView text, qsizetype from) {
    while (from < text.size() && text[from] == noise)
        ++from;
    if (from == text.size())
        return from;
    m_afterCr = false;
    return text[from] == lf ? from + 1 : from;
}
