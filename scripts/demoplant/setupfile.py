"""Writes the demo hospital (hospital.py) as the plant's system setup file.

Usage: python3 setupfile.py <setup file> <headline>

The file is what the setup editor saves: the device index in tree order, one section per central
control, zone and device with its record and 3D data, and one section per user. Keys the editor
would write with their defaults are left out: every reader takes the same defaults.
"""

import sys

from hospital import BLOWER, CC, PEOPLE, ZONE_HEAD, ZONES, device_id, stations


def section_name(cc, zone, address):
    if address == ZONE_HEAD or address >= 250:
        tail = "D%03d" % address
    elif address & 0x80:
        tail = "W%03d" % (address & 0x7F)
    else:
        tail = "S%03d" % address
    return "DevCC%02dZ%03d%s" % (cc, zone, tail)


def tenths(value):
    return int(round(value * 10))


def tube_steps(start, end, ceiling):
    """Steps from the device up to the ceiling, across and down to the device before it."""
    steps = [
        (0, 0, ceiling - start[2]),
        (end[0] - start[0], 0, 0),
        (0, end[1] - start[1], 0),
        (0, 0, end[2] - ceiling),
    ]
    return [s for s in steps if any(s)]


def gfx_keys(name, pos, colour, steps):
    keys = [("exist3d", "True"), ("useBMP", "False")]
    keys += [("pos3d" + axis, tenths(v)) for axis, v in zip("xyz", pos)]
    for n, step in enumerate(steps):
        keys += [("wp%s%d" % (axis, n), tenths(v)) for axis, v in zip("xyz", step)]
    keys += [("gfxfarbe", colour), ("gfxname", name[:30]), ("useName", "True")]
    return keys


def cc_section():
    keys = [("typ", 3), ("cc", CC)]
    keys += [("zone%03d" % n, z.number) for n, z in enumerate(ZONES)]
    return section_name(CC, 0, 0), keys


def zone_section(zone):
    keys = [("typ", 4), ("cc", CC), ("zone", zone.number), ("segnr", 0),
            ("rootdev", zone.devices[0].address), ("blowertyp", 0),
            ("blowerdev", zone.devices[0].address), ("fahrroutine", 0)]
    keys += gfx_keys("Zone %d %s" % (zone.number, zone.name), zone.head, zone.colour, [])
    return section_name(CC, zone.number, ZONE_HEAD), keys


def device_section(zone, device):
    by_address = {d.address: d for d in zone.devices}
    before = zone.head if device.before == ZONE_HEAD else by_address[device.before].pos
    keys = [("cc", CC), ("devnr", device_id(zone.number, device.address)), ("typ", device.typ),
            ("devbefore", device.before), ("dir", device.output)]
    if device.typ == BLOWER:
        keys.append(("traffic", 1))
    keys += gfx_keys(device.name, device.pos, zone.colour,
                     tube_steps(device.pos, before, zone.ceiling))
    return section_name(CC, zone.number, device.address), keys


def user_sections():
    by_name = stations()
    users = [(d.name, z.number, d, d.dest) for z, d in by_name.values()]
    users += [(name, by_name[at][0].number, by_name[at][1], dest) for name, at, dest in PEOPLE]
    for n, (name, zone, device, dest) in enumerate(users):
        yield "user%d" % n, [
            ("usrnr", n), ("dest", "0x%08X" % dest), ("dev", device_id(zone, device.address)),
            ("name", name[:30]), ("access", 65535), ("group", 255), ("aktiv", "True"),
            ("valid", "True"), ("exists", "True"), ("cc", CC)]


def setup_text(headline):
    nodes = [cc_section()]
    for zone in ZONES:
        nodes.append(zone_section(zone))
        nodes += [device_section(zone, d) for d in zone.devices]
    lines = ["[Program]", "Headline=" + headline, "[DeviceIndex]", "Typ=1"]
    lines += ["Dev%04d=%s" % (n + 1, name) for n, (name, _) in enumerate(nodes)]
    lines.append("Dev%04d=End" % (len(nodes) + 1))
    for name, keys in nodes + list(user_sections()):
        lines.append("[%s]" % name)
        lines += ["%s=%s" % (key, value) for key, value in keys]
    return "\r\n".join(lines) + "\r\n"


if __name__ == "__main__":
    with open(sys.argv[1], "w", encoding="utf-8", newline="") as out:
        out.write(setup_text(sys.argv[2]))
