"""Turns a scenario of the demo hospital into a telegram script for tests/plantsim.

Usage: python3 traffic.py <scenario> <script> [<history>]   (TANs go on after the history's)

A scenario names transports by their stations and the time they start (see hospital.scenario);
the script holds the telegrams the central control sends for them, zone z on plantsim line z - 1,
with the waits between them. Each transport of a zone must have ended before the zone's next one
starts, as a zone carries one carrier at a time; a scenario that breaks this is refused with the
line at fault.
"""

import re
import sys

from hospital import path_to_head, stations

# A TAN carries the zone in its top byte, where the transport report's reader takes it from.
FIRST_TAN = 0x1001
# Where a transport record of the history holds its TAN.
RECORD_SIZE = 108
TAN_OFFSET = 68
TRANSPORT_REPORT = 49  # block kind "1"
# Error code the zone reports for a blower fault, and the zone states of a running and of a
# stopped zone.
BLOWER_FAULT = 71
ZONE_RUNNING = 5
ZONE_STOPPED = 4

# When each step of a transport happens, in seconds after its start.
MARKER_AT_DIVERTER = 2.0
ARRIVAL = 4.0
REPORT = 4.5
DONE = 6.5
ZONE_ERROR_AT = 3.0
ZONE_ERROR_CLEARED = 30.0
WAITING_CLEARED = 36.0
ZONE_RESTARTED = 20.0
# How long a transport keeps its zone busy.
BUSY = {None: DONE + 1, "waiting": DONE + 1, "zone-error": DONE + 1, "wrong-dest": DONE + 1,
        "lost": ZONE_RESTARTED + 1}

LINE = re.compile(r"^(\d+):(\d\d)\s+(.+?)\s*->\s*(.+?)\s*(?:!\s*(\S+)\s*(.*?))?\s*$")
REPEAT = re.compile(r"^repeat\s+(\d+)\s+every\s+(\d+):(\d\d)\s*$")


class ScenarioError(Exception):
    pass


def parse(text):
    """The transports of one cycle, the number of cycles and the cycle's length in seconds."""
    transports, cycles, length = [], 1, None
    known = stations()
    for n, raw in enumerate(text.splitlines(), 1):
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        repeat = REPEAT.match(line)
        if repeat:
            cycles = int(repeat.group(1))
            length = int(repeat.group(2)) * 60 + int(repeat.group(3))
            continue
        m = LINE.match(line)
        if not m:
            raise ScenarioError("line %d not understood: %s" % (n, raw.strip()))
        start = int(m.group(1)) * 60 + int(m.group(2))
        names = [m.group(3), m.group(4)]
        fault, argument = m.group(5), m.group(6) or ""
        if fault == "wrong-dest":
            names.append(argument)
        elif argument:
            raise ScenarioError("line %d: %s takes no station" % (n, fault))
        if fault not in BUSY:
            raise ScenarioError("line %d: no such fault: %s" % (n, fault))
        for name in names:
            if name not in known:
                raise ScenarioError("line %d: no station named %r" % (n, name))
        ends = [known[name] for name in names]
        if len({zone.number for zone, _ in ends}) != 1:
            raise ScenarioError("line %d: the stations lie in different zones" % n)
        transports.append((start, n, fault, ends))
    last = max((t[0] + BUSY[t[2]] for t in transports), default=0)
    if cycles > 1 and (length is None or length < last):
        raise ScenarioError("a cycle of %d s is shorter than its transports (%d s)" % (length, last))
    return transports, cycles, length or 0


def hex24(value):
    return value.to_bytes(3, "big").hex()


def report(tan, zone, sender, dialled, arrived):
    """The central control's transport report: TAN, stations and destination numbers."""
    data = bytearray(59)
    data[0:4] = tan.to_bytes(4, "big")
    data[4] = sender.address
    data[5:7] = (zone << 8 | arrived.address).to_bytes(2, "big")
    data[7] = sender.address
    data[8] = arrived.address
    data[18:21] = sender.dest.to_bytes(3, "big")
    data[21:24] = dialled.dest.to_bytes(3, "big")
    data[24:27] = dialled.dest.to_bytes(3, "big")
    data[27:30] = arrived.dest.to_bytes(3, "big")
    data[49] = zone
    data[50] = 2  # report version
    return "block %d 0 %d %s" % (zone, TRANSPORT_REPORT, data.hex())


def telegram(sender, receiver, command, *data):
    return "telegram %d %d %d %s" % (sender, receiver, command, " ".join(str(d) for d in data))


def transport_steps(start, tan, fault, ends):
    """(time, zone, step) of one transport."""
    (zone, sender), (_, dialled) = ends[0], ends[1]
    arrived = ends[2][1] if fault == "wrong-dest" else dialled
    z = zone.number
    tan_bytes = list(tan.to_bytes(4, "big"))
    steps = [
        (0, telegram(0, 255, 150, sender.address, dialled.address, dialled.dest >> 8,
                     dialled.dest & 255, sender.dest >> 8, sender.dest & 255)),
        (0, telegram(0, 255, 16, 0, 0, *tan_bytes)),
        (0, telegram(sender.address, 0, 8, 1)),
        (0, telegram(0, 255, 50, 1, 0, 0)),
        (MARKER_AT_DIVERTER, telegram(path_to_head(zone, dialled)[1], 0, 8, 1)),
    ]
    if fault == "lost":
        steps += [(ARRIVAL + 1, telegram(0, 255, 71, ZONE_STOPPED, 1, 0)),
                  (ARRIVAL + 1, telegram(0, 255, 50, 0, 0, 0)),
                  (ZONE_RESTARTED, telegram(0, 255, 71, ZONE_RUNNING, 0, 0))]
        return [(start + at, z, step) for at, step in steps]
    steps += [
        (ARRIVAL, telegram(arrived.address, 0, 8, 1)),
        (REPORT, report(tan, z, sender, dialled, arrived)),
        (DONE, telegram(0, 255, 151, 0, *tan_bytes)),
        (DONE, telegram(0, 255, 50, 0, 0, 0)),
    ]
    if fault == "waiting":
        steps += [(DONE + 0.5, telegram(arrived.address, 0, 2, 1, 0, 0, 0)),
                  (WAITING_CLEARED, telegram(arrived.address, 0, 2, 0, 0, 0, 0))]
    if fault == "zone-error":
        steps += [(ZONE_ERROR_AT, telegram(0, 255, 152, BLOWER_FAULT)),
                  (ZONE_ERROR_AT, telegram(0, 255, 71, ZONE_RUNNING, 1, 0)),
                  (ZONE_ERROR_CLEARED, telegram(0, 255, 71, ZONE_RUNNING, 0, 0))]
    return [(start + at, z, step) for at, step in steps]


def first_tan(history):
    """The next number after the demo's TANs already in the history, so that a second run of the
    demo starts transports of its own instead of continuing the last run's."""
    highest = FIRST_TAN - 1
    try:
        with open(history, "rb") as f:
            records = f.read()
    except OSError:
        return FIRST_TAN
    for at in range(0, len(records) - RECORD_SIZE + 1, RECORD_SIZE):
        tan = int.from_bytes(records[at + TAN_OFFSET:at + TAN_OFFSET + 4], "little")
        if 1 <= tan >> 24 <= 3:
            highest = max(highest, tan & 0xFFFFFF)
    return highest + 1


def timeline(transports, cycles, length, tan=FIRST_TAN):
    events, busy_until = [], {}
    for cycle in range(cycles):
        for start, n, fault, ends in sorted(transports, key=lambda t: t[0]):
            at = start + cycle * length
            z = ends[0][0].number
            if at < busy_until.get(z, -1):
                raise ScenarioError("line %d: zone %d still carries its last transport" % (n, z))
            if z not in busy_until:
                # The zone is running and its blower at rest before its first transport.
                events += [(at - 1, z, telegram(0, 255, 71, ZONE_RUNNING, 0, 0)),
                           (at - 1, z, telegram(0, 255, 50, 0, 0, 0))]
            busy_until[z] = at + BUSY[fault]
            events += transport_steps(at, z << 24 | tan, fault, ends)
            tan += 1
    return sorted(events, key=lambda e: e[0])


def script_text(events):
    lines, now, line = [], 0.0, None
    for at, zone, step in events:
        if at > now:
            lines.append("wait %d" % round((at - now) * 1000))
            now = at
        if zone - 1 != line:
            line = zone - 1
            lines.append("line %d" % line)
        lines.append(step)
    return "\n".join(lines) + "\n"


def main(scenario, script, history=None):
    with open(scenario, encoding="utf-8") as f:
        transports, cycles, length = parse(f.read())
    tan = first_tan(history) if history else FIRST_TAN
    text = script_text(timeline(transports, cycles, length, tan))
    with open(script, "w", encoding="utf-8") as f:
        f.write("# Made by scripts/demoplant/traffic.py from %s; edit that file instead.\n"
                % scenario)
        f.write(text)


if __name__ == "__main__":
    try:
        main(*sys.argv[1:4])
    except ScenarioError as e:
        sys.exit("%s: %s" % (sys.argv[1], e))
