/*
 * Builds transport records in memory, chains them by file offset and writes them out as one raw
 * block, so a record's index times its size is its place in the file.
 */
#pragma once

#include "shared/model/transport.h"

#include <QFile>
#include <QString>

#include <vector>

// A history file as the plant link writes it: record n at n times 108, carrying its offset.
struct HistoryFixture {
    // The blank record 0 keeps offset 0 from belonging to an added record.
    std::vector<transport> records{transport{}};

    // The reference holds only until the next add, which may move the vector's storage.
    transport& add(uint32_t sender, uint32_t receiver, uint16_t flags, uint32_t tan = 0) {
        transport t{};
        t.ownoffset = static_cast<uint32_t>(records.size() * sizeof(transport));
        // Without a tan, the first added record gets 0x1001.
        t.tan = tan ? tan : 0x1000 + static_cast<uint32_t>(records.size());
        t.dest[0] = sender;
        t.dest[1] = receiver;
        t.dest[2] = receiver;
        t.dest[3] = receiver;
        t.flags = flags;
        t.error = transportNoError;
        t.starttime = 46000.5;
        t.endtime = (flags & transportFlagClosed) ? 46000.6 : 0;
        records.push_back(t);
        return records.back();
    }
    void link(size_t from, size_t to) {
        records[from].nextlink = records[to].ownoffset;
        records[to].prevlink = records[from].ownoffset;
    }
    bool write(const QString& path) const {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        for (const transport& t : records)
            file.write(reinterpret_cast<const char*>(&t), sizeof t);
        return true;
    }
};
