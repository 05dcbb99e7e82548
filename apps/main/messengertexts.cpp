/*
 * Builds the subjects and body lines of the error and arrival mails from language texts, setup
 * data and status records. A subject of an error mail joins the plant text with the kind of error;
 * body lines join labels with numbers, names or states. An arrival stage only decides whose user
 * is notified, through stageDestination; arrivalLines gives the same text for each stage.
 */
#include "apps/main/messengertexts.h"

#include "shared/link/zvsetup.h"
#include "shared/services/language.h"
#include "shared/services/zv20fkts.h"

#include <array>

namespace messengertexts {

namespace {

// Language texts of the mails.
constexpr int textZone = 21;
constexpr int textSender = 114;
constexpr int textDestination = 115;
constexpr int textDialled = 132;
constexpr int textArrivedAt = 133;
constexpr int textPhone = 785;
constexpr int textEmail = 786;
constexpr int textPlantMessage = 830;
constexpr int textZoneError = 831;
constexpr int textDeviceError = 832;
constexpr int textArrived = 834;
constexpr int textZoneInError = 840;

// The texts of the zone error codes 7 to 31.
constexpr int firstNamedCode = 7;
// Indexed by code minus 7: code 7 gives text 843 and code 31 the last entry, 859. Some codes share
// a text, such as 13 and 21 with 849, so the repeats must keep their places.
constexpr std::array<int, 25> zoneErrorTexts{843, 844, 845, 846, 847, 848, 849, 850, 851,
                                             852, 853, 854, 855, 856, 849, 858, 857, 859,
                                             860, 861, 859, 859, 859, 859, 859};

constexpr uint8_t diverterBit = 0x80;
constexpr int32_t noUser = -1;
constexpr uint8_t unknownCc = 255;

const QString separator = QStringLiteral("  -  ");

QString withPlantText(const QString& errormailtxt, int kind) {
    const QString plant = errormailtxt.isEmpty() ? langtext(textPlantMessage) : errormailtxt;
    return plant + separator + langtext(kind);
}

QString u16(const std::u16string& text) { return QString::fromStdU16String(text); }

QString destinationLine(int text, int32_t dest, const TSetup& setup) {
    return langtext(text) + QStringLiteral(":  ") + hex(dest) + separator + setup.getdevname(dest);
}

} // namespace

QString hex(int32_t value) { return QString::number(uint32_t(value), 16).toUpper(); }

QString zoneerrortext(uint16_t code) {
    QString text = QStringLiteral("Error# %1").arg(code);
    // Code 5 gives -2 and code 32 gives 25, both outside the table, so only the number is shown.
    const int index = int(code) - firstNamedCode;
    if (index >= 0 && index < int(zoneErrorTexts.size()))
        text += QStringLiteral(":   ") + langtext(zoneErrorTexts[index]);
    return text;
}

int32_t diverterContactNumber(uint8_t zone, uint8_t diverterNumber) {
    const QString text = QStringLiteral("FD%1%2")
                             .arg(zone, 3, 16, QLatin1Char('0'))
                             .arg(diverterNumber, 3, 16, QLatin1Char('0'))
                             .toUpper();
    // Zone 18 and diverter 5 give FD012005. The eight digits fill 32 bits with the top bit set, so
    // they are parsed as unsigned and the result is a negative int32_t.
    return int32_t(text.toUInt(nullptr, 16));
}

QString zoneErrorSubject(const QString& errormailtxt) {
    return withPlantText(errormailtxt, textZoneError);
}

QString deviceErrorSubject(const QString& errormailtxt) {
    return withPlantText(errormailtxt, textDeviceError);
}

QString arrivalSubject() { return langtext(textArrived); }

QString zoneErrorLine(int zone, const zvstatus2& status2) {
    return langtext(textZone) + QStringLiteral(" %1:    ").arg(zone) + langtext(textZoneInError) +
           separator + zoneerrortext(status2.zonestate2);
}

QString deviceErrorLine(const zvdevice& device, const zvstatus& status) {
    constexpr uint8_t allBits = 255;
    CellText first;
    CellText second;
    TZV20Fkts::statustext(status, allBits, first);
    TZV20Fkts::statustext2(status, allBits, second);
    return langtext(textDeviceError) + QStringLiteral(" ") + TZV20Fkts::devstring(device) +
           separator + first.text + separator + second.text;
}

zvdevice unknownDevice(uint16_t id) {
    zvdevice record{};
    record.devnr = id;
    record.cc = unknownCc;
    return record;
}

QStringList deviceContactLines(const zvdevice& device, const TSetup& setup) {
    // For devnr 0x0385 the zone is 3 and the address 0x85; bit 7 marks a diverter, its number is
    // 5, and the contact is looked up under FD003005.
    const uint8_t address = uint8_t(device.devnr & 0xFF);
    const uint8_t zone = uint8_t(device.devnr >> 8);
    const bool diverter = (address & diverterBit) != 0;
    const user contact =
        diverter ? setup.getuserbydest(diverterContactNumber(zone, address & ~diverterBit))
                 : setup.getuserbydev(device.devnr);
    // A station with a known user is headed by that user's destination number, a diverter or a
    // station without one by the device text.
    const QString who =
        (contact.dest == noUser || diverter) ? TZV20Fkts::devstring(device) : hex(contact.dest);
    QStringList lines;
    lines << who + QStringLiteral(":  ") + u16(contact.name);
    lines << langtext(textPhone) + QStringLiteral(": ") + u16(contact.phone);
    lines << langtext(textEmail) + QStringLiteral(": ") + u16(contact.email);
    if (!contact.comment.empty())
        lines << u16(contact.comment);
    return lines;
}

int32_t stageDestination(const transport& record, int stage) {
    // Clamping keeps the index within 1 to 3: stage 0 reads dest[1], and stage 5 reads dest[3]
    // like stage 2.
    return int32_t(record.dest[1 + std::clamp(stage, 0, 2)]);
}

QStringList arrivalLines(const transport& record, const TSetup& setup) {
    const int32_t s28 = int32_t(record.dest[0]);
    const int32_t s32 = int32_t(record.dest[1]);
    const int32_t s36 = int32_t(record.dest[2]);
    const int32_t s40 = int32_t(record.dest[3]);
    QStringList lines;
    lines << arrivalSubject() << QString();
    lines << destinationLine(textSender, s28, setup) << QString();
    // The dialled number is listed only when it differs from the destination, and the arrival
    // place below likewise; with all three equal, the mail names just sender and destination.
    if (s32 != s36)
        lines << destinationLine(textDialled, s32, setup) << QString();
    lines << destinationLine(textDestination, s36, setup) << QString();
    if (s36 != s40)
        lines << destinationLine(textArrivedAt, s40, setup);
    return lines;
}

} // namespace messengertexts
