/*
 * Builds small setup documents for tests. The free functions make zero-filled records with little
 * more than their identifying fields set, a Plant queues them through add, and write replays the
 * queue into an IniDocument: a record's section first, then its entry in the device index. save
 * does the same inside SystemSetupFile::edit on a data folder.
 */
#pragma once

#include "shared/link/setupccrecords.h"
#include "shared/link/setupdevicerecord.h"
#include "shared/link/setupindex.h"
#include "shared/link/systemsetupfile.h"
#include "shared/model/deviceid.h"
#include "shared/services/inidocument.h"

#include <QString>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <vector>

// Plants for the printout tests, written into a setup file's document field by field: the
// records start at zero (the zone's spare byte is never written, so it reads 255).
namespace printplant {

inline zvCC cc(uint8_t number) {
    zvCC record;
    std::memset(&record, 0, sizeof record);
    record.typ = ccNodeType;
    record.cc = number;
    return record;
}

inline zvZone zone(uint8_t ccNumber, uint8_t number) {
    zvZone record;
    std::memset(&record, 0, sizeof record);
    record.typ = zoneNodeType;
    record.cc = ccNumber;
    record.zone = number;
    record.rootdev = zoneHeadAddress;
    record.blowertyp1 = 255;
    return record;
}

inline zvdevice device(uint8_t ccNumber, uint8_t zoneNumber, uint8_t address, uint8_t typ) {
    zvdevice record;
    std::memset(&record, 0, sizeof record);
    // Zone and address are packed into one id; Plant::add unpacks them again for the section name.
    record.devnr = makeDeviceId(zoneNumber, address);
    record.cc = ccNumber;
    record.typ = typ;
    // Starts directly below the zone head; a test that wants a chain sets another predecessor
    // before calling add.
    record.devbefore = zoneHeadAddress;
    return record;
}

// The sections of a plant in index order.
class Plant {
  public:
    void add(const zvCC& record) {
        // The record is captured by value, so the caller may change and reuse its own after add.
        m_steps.push_back([record](IniDocument& setup) {
            setupfile::writecc(setup, record);
            return setupfile::sectionname(record.cc, 0, 0);
        });
    }
    void add(const zvZone& record) {
        m_steps.push_back([record](IniDocument& setup) {
            setupfile::writezone(setup, record);
            return setupfile::sectionname(record.cc, record.zone, zoneHeadAddress);
        });
    }
    void add(const zvdevice& record) {
        m_steps.push_back([record](IniDocument& setup) {
            setupfile::writedevice(setup, record);
            return setupfile::sectionname(record.cc, deviceZone(record.devnr),
                                          deviceAddress(record.devnr));
        });
    }

    void write(IniDocument& setup) const {
        setupfile::writesetupversion(setup);
        // Index numbers count from 1 in the order of the add calls.
        int n = 1;
        for (const auto& step : m_steps)
            setupfile::writedevindex(setup, step(setup), n++);
    }

    void save(const QString& dataFolder) const {
        if (!SystemSetupFile::edit(dataFolder, [this](IniDocument& setup) { write(setup); }))
            throw std::runtime_error("the plant was not saved");
    }

  private:
    std::vector<std::function<QString(IniDocument&)>> m_steps;
};

} // namespace printplant
