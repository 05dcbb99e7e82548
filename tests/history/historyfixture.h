#pragma once

#include "apps/history/searchjob.h"
#include "shared/model/transport.h"
#include "shared/services/language.h"
#include "tests/support/testdatadir.h"

#include <QFile>
#include <QString>

#include <cstring>
#include <vector>

// A closed, arrived transport of its own TAN, the kind most of a plant's history holds.
inline transport arrived(uint32_t tan, double time = 45000.5) {
    transport t{};
    t.tan = tan;
    t.starttime = time;
    t.lasttime = time + 0.001;
    t.endtime = time + 0.002;
    t.sendstation = 0x0305;
    t.reportdev = 0x0305;
    t.reportword = 0x0307;
    t.deststation = 0x0307;
    t.error = transportNoError;
    t.flags = transportFlagClosed | transportFlagArrivalMail;
    return t;
}

// A history file: the zero record at offset 0, then the records given, each with its own offset
// and, unless linked already, as the first and only leg of its TAN.
class HistoryBuilder {
  public:
    transport& add(transport t) {
        t.ownoffset = static_cast<uint32_t>((m_records.size() + 1) * sizeof(transport));
        if (t.prevlink == 0)
            t.prevlink = t.ownoffset;
        m_records.push_back(t);
        return m_records.back();
    }
    // Legs of one TAN, linked to each other in file order.
    void chain(const std::vector<size_t>& legs) {
        for (size_t k = 0; k < legs.size(); ++k) {
            transport& t = m_records[legs[k]];
            t.prevlink = k == 0 ? t.ownoffset : m_records[legs[k - 1]].ownoffset;
            t.nextlink = k + 1 < legs.size() ? m_records[legs[k + 1]].ownoffset : 0;
        }
    }
    std::vector<transport>& records() { return m_records; }
    QByteArray bytes() const {
        QByteArray out(static_cast<qsizetype>(sizeof(transport)), '\0');
        for (const transport& t : m_records)
            out.append(reinterpret_cast<const char*>(&t), sizeof t);
        return out;
    }
    QString write(const QString& path) const {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes());
        return path;
    }

  private:
    std::vector<transport> m_records;
};

inline void appendBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::Append))
        file.write(bytes);
}

// The language table of the program folder, so that remarks and titles have their texts.
inline void loadProgramLanguage() {
    static const bool loaded = [] {
        TLanguage::instance().setlangdir(QStringLiteral(ZELVA_PROGRAM_FOLDER));
        TLanguage::instance().loadlanguage(0);
        return true;
    }();
    (void)loaded;
}

// The TANs of the filled rows of a page, row 1 first.
inline std::vector<uint32_t> pageTans(const SearchPage& page, int rows) {
    std::vector<uint32_t> tans;
    for (int row = 1; row <= rows; ++row)
        if (page.records[static_cast<size_t>(row)].ownoffset != 0)
            tans.push_back(page.records[static_cast<size_t>(row)].tan);
    return tans;
}
