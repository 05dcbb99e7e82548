"""The demo plant: a small hospital behind one central control with three zones.

Each zone has a blower next to its zone head, diverters and stations named as the hospital's staff
call them. Positions are in scene units (the setup file stores tenths); z is up. Every device's
tube runs from the device up to the ceiling of its floor, across, and down to the device before it.
"""

from dataclasses import dataclass, field

CC = 1
BLOWER = 5
DIVERTER_2WAY = 12
DIVERTER_3WAY = 13
STATION = 20
ZONE_HEAD = 254


@dataclass
class Device:
    name: str
    address: int
    typ: int
    before: int  # address of the device before it in the zone; 254 is the zone head
    output: int  # its output number at that device
    pos: tuple  # x, y, z in scene units
    dest: int = -1  # destination number of the station's user (BCD coded)


@dataclass
class Zone:
    number: int
    name: str
    colour: int  # red in the low byte, then green, then blue
    head: tuple  # position of the zone head
    ceiling: float  # height the tubes of the zone run at
    devices: list = field(default_factory=list)


def diverter(n):
    return 0x80 | n


def station(name, zone, n, before, output, pos):
    # A station's destination number is its zone and number in BCD: Lab 1 is 301.
    return Device(name, n, STATION, before, output, pos, dest=int("%d%02d" % (zone, n), 16))


ZONES = [
    Zone(1, "Ground floor", 0x3050D0, (-4, 0, 0), 3.5, [
        Device("Blower ground floor", 50, BLOWER, ZONE_HEAD, 0, (-4, 2, 0)),
        Device("Diverter ER corridor", diverter(1), DIVERTER_3WAY, 50, 0, (2, 0, 2)),
        station("Emergency", 1, 1, diverter(1), 0, (8, -6, 0)),
        station("Admissions", 1, 2, diverter(1), 1, (8, 2, 0)),
        Device("Diverter east wing", diverter(2), DIVERTER_3WAY, diverter(1), 2,
               (14, 0, 2)),
        station("Radiology", 1, 3, diverter(2), 0, (20, -6, 0)),
        station("Pharmacy", 1, 4, diverter(2), 1, (20, 2, 0)),
        station("Intensive Care", 1, 5, diverter(2), 2, (26, -2, 0)),
    ]),
    Zone(2, "Wards", 0x30A030, (-4, 12, 6), 9.5, [
        Device("Blower wards", 50, BLOWER, ZONE_HEAD, 0, (-4, 14, 6)),
        Device("Diverter 2nd floor", diverter(1), DIVERTER_3WAY, 50, 0, (2, 12, 8)),
        station("Ward 2A", 2, 1, diverter(1), 0, (8, 8, 6)),
        station("Ward 2B", 2, 2, diverter(1), 1, (8, 16, 6)),
        Device("Diverter 3rd floor", diverter(2), DIVERTER_3WAY, diverter(1), 2,
               (14, 12, 8)),
        station("Ward 3A", 2, 3, diverter(2), 0, (20, 8, 6)),
        station("Ward 3B", 2, 4, diverter(2), 1, (20, 16, 6)),
        Device("Diverter theatres", diverter(3), DIVERTER_2WAY, diverter(2), 2,
               (26, 12, 8)),
        station("Cardiology", 2, 5, diverter(3), 0, (32, 8, 6)),
        station("Surgery", 2, 6, diverter(3), 1, (32, 16, 6)),
    ]),
    Zone(3, "Laboratories", 0xC06020, (-4, -12, -6), -2.5, [
        Device("Blower laboratories", 50, BLOWER, ZONE_HEAD, 0, (-4, -14, -6)),
        Device("Diverter lab corridor", diverter(1), DIVERTER_3WAY, 50, 0, (2, -12, -4)),
        station("Lab 1", 3, 1, diverter(1), 0, (8, -16, -6)),
        station("Lab 2", 3, 2, diverter(1), 1, (8, -8, -6)),
        Device("Diverter lab wing", diverter(2), DIVERTER_3WAY, diverter(1), 2,
               (14, -12, -4)),
        station("Blood Bank", 3, 3, diverter(2), 0, (20, -16, -6)),
        station("Pathology", 3, 4, diverter(2), 1, (20, -8, -6)),
        station("Microbiology", 3, 5, diverter(2), 2, (26, -12, -6)),
    ]),
]

# People who receive carriers at a station besides the station itself.
PEOPLE = [
    ("Dr. Novak, Cardiology", "Cardiology", 0x2051),
    ("Night nurse Ward 3B", "Ward 3B", 0x2041),
    ("Head of Lab 1", "Lab 1", 0x3011),
]


def device_id(zone, address):
    return zone << 8 | address


def stations():
    """Every station of the plant by its name: (zone, device)."""
    return {d.name: (z, d) for z in ZONES for d in z.devices if d.typ == STATION}


def path_to_head(zone, device):
    """The addresses from the device to the zone head's first device, the device first."""
    by_address = {d.address: d for d in zone.devices}
    path = [device.address]
    while by_address[path[-1]].before != ZONE_HEAD:
        path.append(by_address[path[-1]].before)
    return path
