/*
 * Builds the display row of one transport record: cell texts, colour pairs and the remarks behind
 * the error text. filltransportrow first replaces a missing start time, then fills the texts, lays
 * colours over the row colour, and last adds remarks from the same conditions. isoverdue repeats
 * just the time limit test on a record prepared the same way, so that it agrees with the row's
 * overdue mark for an equal context. Names come from the setup, or are built from the bare numbers
 * when there is none.
 */
#include "apps/history/transportrow.h"

#include "apps/history/datetimetext.h"
#include "apps/history/searchjob.h"
#include "shared/link/zvsetup.h"
#include "shared/services/language.h"
#include "shared/services/zv20fkts.h"

namespace {

struct ColumnDesign {
    int title;
    int width;
};

// The position in the table is the column number, so an entry inserted in the middle shifts the
// titles against the cells that filltransportrow fills by fixed number. The last six entries are
// the spare columns 35 to 40.
constexpr std::array<ColumnDesign, transportColumnCount> columns{{
    {110, 60}, {111, 40},  {119, 70},  {0, 20},    {0, 20},    {114, 60},  {116, 150},
    {130, 55}, {131, 55},  {134, 55},  {136, 55},  {0, 25},    {132, 60},  {116, 130},
    {115, 60}, {116, 130}, {133, 60},  {116, 130}, {130, 55},  {131, 55},  {135, 55},
    {137, 55}, {0, 10},    {124, 115}, {122, 115}, {123, 115}, {125, 150}, {139, 60},
    {170, 60}, {171, 45},  {172, 55},  {173, 30},  {174, 35},  {175, 45},  {880, 45},
    {0, 0},    {0, 0},     {0, 0},     {0, 0},     {0, 0},     {0, 0},
}};

constexpr CellColours alarmRed{rgb(208, 0, 0), rgb(255, 0, 0)};
constexpr CellColours green{rgb(0, 176, 0), rgb(0, 255, 0)};
constexpr CellColours lightGreen{rgb(96, 255, 96), TColor::white};
constexpr CellColours orange{rgb(255, 192, 0), rgb(255, 255, 0)};
constexpr CellColours red{rgb(255, 0, 0), rgb(255, 255, 0)};
constexpr CellColours aqua{rgb(0, 255, 255), TColor::white};
constexpr TColor highlightYellow = rgb(255, 255, 128);
constexpr TColor highlightOrange = rgb(255, 176, 128);

// The transport ended without arriving, was followed up, or was confirmed by hand.
constexpr uint16_t noOverdueFlags = 0x1A;

QString hex(uint32_t value, int width = 0) {
    return QStringLiteral("%1").arg(value, width, 16, QLatin1Char('0')).toUpper();
}

// Both limits are exclusive, and a value that is not a number fails the test too and reads 0.
QString timeText(double value, double low, double high) {
    return value > low && value < high ? datetimetext(value) : QStringLiteral("0");
}

QString zoneText(uint16_t id) { return u'Z' + QString::number(id >> 8); }

QString devicetext(uint16_t id, const TSetup* setup) {
    const uint8_t address = id & 0xFF;
    if (address == 0xFF)
        return QStringLiteral("---");
    // Blank again when the look-up fails, so the text then rests on the address alone.
    zvdevice device{};
    if (!setup || !setup->getdevice(id, device))
        device = zvdevice{};
    return TZV20Fkts::devaddrstring(address, device.typ, device.oben);
}

QString stationtext(uint16_t id, const TSetup* setup) {
    zvdevice device{};
    if (setup && setup->getdevice(id, device))
        return TZV20Fkts::devstring(device);
    const uint8_t address = id & 0xFF;
    if (address == 0xFF)
        return zoneText(id) + QStringLiteral(" ---");
    // The top bit of the address is masked off: 0x0385 gives Z3 S5.
    return zoneText(id) + QStringLiteral(" S") + QString::number(address & 0x7F);
}

QString devname(int32_t dest, const TSetup* setup) {
    if (setup)
        return setup->getdevname(dest);
    return u'#' + hex(static_cast<uint32_t>(dest));
}

// A 0 in value or a -1 on either side means there is nothing to compare: code 5 with value 7 is an
// alarm, code 5 with value 0 is not.
bool valueAlarm(const transport& r) {
    const int32_t v1 = static_cast<int32_t>(r.code);
    const int32_t v2 = r.value;
    return v1 != v2 && v2 != 0 && v1 != -1 && v2 != -1;
}

// time 1 = 0 stands for time 2 wherever the row uses it.
transport drawn(const transport& record) {
    transport r = record;
    if (r.starttime == 0)
        r.starttime = r.lasttime;
    return r;
}

bool overdueDrawn(const transport& r, const RowContext& context) {
    // A limit of 0 switches the check off, and a record with an error of 0 or more is left out.
    if (context.trtimeerror == 0 || r.error >= 0 || (r.flags & noOverdueFlags))
        return false;
    // A closed transport with a transportChainArrived flag is judged by its end, so its verdict no
    // longer moves with the clock; the others are measured up to now.
    const bool byEnd = (r.flags & transportFlagClosed) && (r.flags & transportChainArrived);
    const double reference = byEnd ? r.endtime : context.now;
    // Times are in days, the limit in minutes: 30 minutes are 30 / 1440, about 0.0208 days.
    return reference - r.starttime > context.trtimeerror / 1440.0;
}

void addremark(QString& text, int number) { text += QStringLiteral("  ") + langtext(number); }

} // namespace

int columntitle(int column) { return columns[static_cast<size_t>(column)].title; }

int defaultcolumnwidth(int column) { return columns[static_cast<size_t>(column)].width; }

int32_t recordnumber(const transport& record) {
    // The record at offset 0 is number 1, so the first transport, one record size further, is
    // number 2.
    return static_cast<int32_t>(record.ownoffset / sizeof(transport) + 1);
}

bool isoverdue(const transport& record, const RowContext& context) {
    return overdueDrawn(drawn(record), context);
}

TransportRow filltransportrow(const transport& record, const RowContext& context) {
    TransportRow row;
    // The record at offset 0 stands for an empty row, which keeps its blank texts and white
    // colours.
    if (record.ownoffset == 0)
        return row;
    const transport r = drawn(record);
    const TSetup* setup = context.setup;
    auto& t = row.texts;
    t[0] = QString::number(recordnumber(r));
    t[1] = zoneText(r.sendstation);
    t[2] = hex(r.tan, 8);
    t[3] = QString::number(static_cast<uint16_t>(r.chaincount));
    t[5] = hex(r.dest[0]);
    t[6] = devname(static_cast<int32_t>(r.dest[0]), setup);
    t[7] = devicetext(r.sendstation, setup);
    t[8] = stationtext(r.reportdev, setup);
    t[9] = hex(r.code, 4);
    t[10] = hex(r.code2, 4);
    // k = 1 fills columns 12 and 13, k = 3 fills 16 and 17.
    for (int k = 1; k < 4; ++k) {
        t[static_cast<size_t>(10 + 2 * k)] = hex(r.dest[static_cast<size_t>(k)]);
        t[static_cast<size_t>(11 + 2 * k)] =
            devname(static_cast<int32_t>(r.dest[static_cast<size_t>(k)]), setup);
    }
    t[18] = devicetext(r.deststation, setup);
    t[19] = stationtext(r.reportword, setup);
    t[20] = hex(static_cast<uint32_t>(r.value), 4);
    t[21] = hex(static_cast<uint16_t>(r.value2), 4);
    t[23] = timeText(r.starttime, 0.001, 100000.001);
    t[24] = timeText(r.lasttime, 0, 100000);
    t[25] = timeText(r.endtime, 0, 100000);
    t[26] = TZV20Fkts::errortext(r.error);
    t[27] = u'S' + QString::number(r.value3 & 0x7F);
    // Two halves of one byte: 0x21 reads S:2 R:1, and a half above 1 turns the cell green further
    // down.
    const uint8_t nibbles = r.reportbytes[0];
    t[28] = QString::number(r.reportbytes[5]);
    t[29] = QStringLiteral("S:%1 R:%2").arg(nibbles >> 4).arg(nibbles & 0x0F);
    t[30] = QString::number(r.reportbytes[1]);
    t[31] = QString::number(r.reportbytes[3]);
    t[32] = QString::number(r.reportbytes[4]);
    t[33] = QString::number(r.reportbytes[2]);
    t[34] = TZV20Fkts::fahrttext(r.kind);

    // Colours: later steps override earlier ones for the same cell.
    TColor rowcolour = TColor::white;
    if (context.highlight)
        rowcolour = (r.flags & transportFlagArrivalMail) ? highlightOrange : highlightYellow;
    row.rowcolour = rowcolour;
    const CellColours plain{rowcolour, rowcolour};
    row.colours.fill(plain);
    auto& c = row.colours;
    const bool closed = (r.flags & transportFlagClosed) != 0;
    const bool destAlarm = r.dest[2] != r.dest[3];
    if (closed) {
        if (r.flags & transportFlagArrivalMail)
            c[26] = green;
        else if (r.error >= -1)
            c[26] = lightGreen;
        // Overrides light green, which thus remains for an error of exactly -1, and also the green
        // of an arrival mail.
        if (r.error >= 0)
            c[26] = orange;
        if (r.flags & transportFlagNotArrived)
            c[26] = red;
        if (destAlarm)
            c[26] = c[16] = c[17] = alarmRed;
        if (valueAlarm(r))
            c[26] = c[9] = c[20] = alarmRed;
    } else {
        c[26] = aqua;
    }
    row.overdue = overdueDrawn(r, context);
    // Stands outside the closed branch because a running transport can be overdue as well, and
    // comes after it so that red wins in the error cell.
    if (row.overdue)
        c[23] = c[24] = c[25] = c[26] = alarmRed;
    if ((nibbles >> 4) > 1 || (nibbles & 0x0F) > 1)
        c[29] = green;

    // Remarks behind the error text.
    QString& remarks = t[26];
    if (closed) {
        if (r.flags & transportFlagConfirmed)
            addremark(remarks, 918);
        if ((r.flags & transportFlagFollowUp) && (r.error == -2 || r.error == 68))
            addremark(remarks, 295);
        // Without the arrival flag a closed record gets text 199, except with error -2, which gets
        // neither.
        if (r.flags & transportFlagArrivalMail)
            addremark(remarks, 197);
        else if (r.error != -2)
            addremark(remarks, 199);
        if (r.flags & transportFlagNotArrived)
            addremark(remarks, 156);
        if (destAlarm)
            addremark(remarks, 151);
        if (valueAlarm(r))
            addremark(remarks, 276);
    }
    if (row.overdue)
        remarks += QStringLiteral("  ") + langtext(277) + u' ' +
                   QString::number(context.trtimeerror) + u' ' + langtext(278);
    return row;
}
