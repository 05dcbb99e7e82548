#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

class StatusFiles;
class TSetup;

// What one error check found: the mail's subject and body lines, and the zone or device that
// is newly in error (the last one of the scan); without one, no mail is due.
struct ErrorCheckResult {
    QString subject;
    QStringList lines;
    std::optional<uint16_t> newlyReported;
};

// The zone and device error checks over the status files, with the flags that remember who was
// already mailed. A zone or device is listed in every mail while it is in error, but only one
// that is newly in error makes a mail due; one whose status cannot be read, or that has no
// report since the status files were reset, keeps its flag.
class ErrorChecks {
  public:
    ErrorChecks();

    // Zone heads (address 254) of zones 1 to 255 in the error state.
    ErrorCheckResult zoneCheck(StatusFiles& files, const QString& errormailtxt);
    // Addresses 1 to 246 of zones 1 to 255 with the error bit or an error level of 2 or more,
    // each with the contact of the user responsible for it.
    ErrorCheckResult deviceCheck(StatusFiles& files, const TSetup& setup,
                                 const QString& errormailtxt);

    // After a mail that was not sent: the next check finds it new again and sends the list.
    void forgetZone(uint16_t zone) { m_zones.at(zone) = false; }
    void forgetDevice(uint16_t id) { m_devices.at(id) = false; }

  private:
    std::vector<bool> m_zones;
    std::vector<bool> m_devices;
};
