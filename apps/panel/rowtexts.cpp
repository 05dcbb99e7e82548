#include "apps/panel/rowtexts.h"

#include "shared/model/transportkind.h"
#include "shared/services/zv20fkts.h"

#include <QLocale>

#include <cmath>
#include <iterator>

namespace {

QString hexText(uint32_t value, int width = 0) {
    return QStringLiteral("%1").arg(value, width, 16, QLatin1Char('0')).toUpper();
}

QString clockText(const QDateTime& t) { return t.time().toString(QStringLiteral("HH:mm:ss")); }

int64_t wholeDays(ZvDateTime value) { return static_cast<int64_t>(std::trunc(value)); }

QString deviceName(const RowContext& context, uint32_t dest) {
    return context.devname ? context.devname(static_cast<int32_t>(dest)) : QString();
}

} // namespace

QString datetimetext(ZvDateTime value) {
    if (value == 0)
        return {};
    const QDateTime t = toQDateTime(value);
    if (value < 1)
        return clockText(t);
    const QString date = QLocale::system().toString(t.date(), QLocale::ShortFormat);
    if (value == std::trunc(value))
        return date;
    return date + QLatin1Char(' ') + clockText(t);
}

QString timetext(ZvDateTime value) {
    return value == 0 ? QString() : clockText(toQDateTime(value));
}

QString relativetimetext(ZvDateTime value, ZvDateTime first) {
    if (value == 0)
        return {};
    const int64_t d = wholeDays(value) - wholeDays(first);
    if (d == 0)
        return timetext(value);
    if (d >= 2)
        return datetimetext(value);
    return QStringLiteral("(+%1) ").arg(d) + timetext(value);
}

QString durationtext(double days) {
    const int64_t seconds = std::max<int64_t>(0, std::llround(days * 86400.0));
    const auto two = [](int64_t v) { return TZV20Fkts::inttostrfill(static_cast<int32_t>(v), 2); };
    if (seconds < 3600)
        return two(seconds / 60) + QLatin1Char(':') + two(seconds % 60);
    const int64_t whole = seconds / 86400;
    const int64_t rest = seconds % 86400;
    const QString clock =
        two(rest / 3600) + QStringLiteral("h:") + two(rest / 60 % 60) + QStringLiteral("min");
    return seconds > 86400 ? QString::number(whole) + QLatin1Char('d') + clock : clock;
}

QString countdowntext(uint16_t seconds) {
    if (seconds == 0)
        return {};
    return TZV20Fkts::inttostrfill(seconds / 60, 2) + QLatin1Char(':') +
           TZV20Fkts::inttostrfill(seconds % 60, 2);
}

QString errorcell(int16_t error) {
    if (error < 0)
        return QStringLiteral("OK");
    if (error >= 65 && error <= 90)
        return QLatin1Char('!') + QChar(error) + QLatin1Char('!');
    return QStringLiteral("Err-") + QString::number(error);
}

StatusIcon statusicon(const transport& record) {
    const uint16_t f = record.flags;
    if (record.error == -2)
        return {(f & transportFlagFollowUp) ? 1 : 0, false};
    if (record.error == 68 && (f & transportFlagFollowUp))
        return {1, false};
    if ((f & transportFlagClosed) == 0)
        return {2, false};
    StatusIcon icon;
    if (f & transportFlagNotArrived)
        icon = {6, true};
    else
        icon.index = (f & transportFlagFollowUp) ? 1 : 3;
    if (f & transportFlagArrivalMail) {
        if (record.dest[2] != record.dest[3])
            icon = {5, true};
        else
            icon.index = 4;
    }
    if (f & transportFlagNoConfirm)
        icon.index = 7;
    return icon;
}

int kindicon(uint8_t kind) {
    struct Entry {
        uint8_t kind;
        int icon;
    };
    namespace tk = transportkind;
    static constexpr Entry table[] = {
        {tk::emptyCarrier, 1}, {tk::priority, 2},   {tk::parkedCarrier, 3}, {tk::returnToSender, 4},
        {tk::redirected, 10},  {tk::multiCarry, 5}, {tk::bufferIn, 6},      {tk::bufferOut, 7},
        {tk::transfer, 8},     {tk::testRun, 9}};
    for (const Entry& e : table)
        if (e.kind == kind)
            return e.icon;
    return 0;
}

bool slotcleared(const zvstatus& status, const transport& record) {
    const uint8_t slot = record.reportbytes[3];
    if (status.written == 0 || slot >= std::size(status.errortimes))
        return false;
    return status.errortimes[slot] > record.starttime + 0.00005;
}

PanelRow fillpanelrow(const transport& record, const RowContext& context) {
    PanelRow row;
    auto& text = row.text;
    text[0] = QString::number(record.ownoffset / sizeof(transport));
    text[1] = hexText(record.tan, 8);
    for (int i = 0; i < 4; ++i) {
        text[2 + 2 * i] = QLatin1Char(' ') + hexText(record.dest[i]);
        text[3 + 2 * i] = deviceName(context, record.dest[i]);
    }
    text[10] = hexText(record.code, 4);
    text[11] = hexText(static_cast<uint32_t>(record.value), 4);
    text[12] = QLatin1Char(' ') + hexText(record.code2, 4);
    text[13] = QLatin1Char(' ') + hexText(static_cast<uint16_t>(record.value2), 4);
    text[14] = datetimetext(record.starttime);
    text[15] = relativetimetext(record.lasttime, record.starttime);
    text[16] = relativetimetext(record.endtime, record.starttime);
    text[panelcol::error] = errorcell(record.error);
    text[19] = QString::number(record.reportbytes[0]);
    text[21] = QString::number(record.reportbytes[5]);

    const uint16_t real = record.flags;
    if ((real & transportFlagClosed) == 0)
        row.row = {TColor{0xFFFF00}, TColor{0xE0E0E0}};
    else if (real & transportFlagArrivalMail)
        row.row = {TColor{0x00B000}, TColor{0x00FF00}};
    else if (record.error <= -2)
        row.row = {TColor{0xF0FBFF}, TColor{0xF0FBFF}};
    else
        row.row = {TColor{0x60FF60}, TColor{0xFFFFFF}};
    if (record.error >= 0)
        row.errorcell = Gradient{TColor::orange, TColor::yellow};

    row.statusicon = statusicon(record);
    if (row.statusicon.orange)
        row.statuscell = Gradient{TColor::orange, TColor::yellow};
    row.kindicon = kindicon(record.kind);

    const bool running =
        (real & (transportFlagClosed | transportFlagNotArrived | transportFlagArrivalMail)) == 0;
    row.repeatbutton = record.kind == transportkind::parkedCarrier && running;
    const bool followup = real & transportFlagFollowUp;
    if (record.error == -2 && !followup) {
        row.cancelbutton = true;
    } else if (record.error == 68 && !followup && record.sendstation == record.reportdev &&
               (real & transportFlagClosed) && !(real & transportFlagArrivalMail)) {
        const std::optional<zvstatus> status =
            context.readstatus ? context.readstatus(record.sendstation) : std::nullopt;
        row.cancelbutton = !(status && slotcleared(*status, record));
    }

    uint16_t flags = real;
    if (!context.extconfirm && (flags & transportFlagArrivalMail))
        flags |= transportFlagNoConfirm;
    if ((flags & (transportFlagFollowUp | transportFlagNoConfirm)) == 0)
        row.confirm = (flags & transportFlagConfirmed) ? ConfirmBox::Ticked : ConfirmBox::Empty;

    if (record.kind == transportkind::parkedCarrier && record.lasttime != 0) {
        const bool ended =
            (flags & (transportFlagClosed | transportFlagNotArrived | transportFlagArrivalMail)) !=
            0;
        if (!ended || record.endtime != 0)
            text[panelcol::duration] =
                durationtext((ended ? record.endtime : context.now) - record.lasttime);
    }
    if (running)
        text[panelcol::countdown] = countdowntext(static_cast<uint16_t>(record.tanvalue));
    return row;
}
