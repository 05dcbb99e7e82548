/*
 * Turns raw blocks from a central control into zvCC, zvZone, zvdevice and user records. A setup
 * block is a chain of sections from data[1] on, which FindBlockSection walks and Payload reads
 * with bounds checks. The setup decoders change a record in place and keep a field's old value
 * where the block has no byte for it, so the caller chooses the defaults. zoneofblock and
 * deviceofblock tell the caller which record to fetch before decoding. User blocks have no
 * sections but a four-byte head and entries of equal size.
 */
#include "apps/setuped/downloaddecoder.h"

#include "shared/link/setupuserrecord.h"
#include "shared/services/windows1252.h"

#include <QByteArray>

#include <array>
#include <cstring>

namespace download {

namespace {

constexpr int sectionHeader = 3; // id, payload size, sub-id

constexpr int sectionDevice = 0;
constexpr int sectionStation = 1;
constexpr int sectionRouting = 2;
constexpr int sectionMotor = 3;
constexpr int sectionShortDial = 4;
constexpr int sectionHome = 5;
constexpr int sectionCc = 16;
constexpr int sectionCcOptions = 17;
constexpr int sectionZone = 19;

constexpr int zoneByte = 33;
constexpr int minZonePayload = 32;

constexpr uint8_t diverterBit = 0x80;

// The payload of one section, read only where it came with the block.
class Payload {
  public:
    // Keeps a reference to the block, which must outlive the Payload.
    Payload(const blockrecord& block, BlockSection section) : m_block(block), m_section(section) {}

    // Three limits apply: the size the section declares, the length received and the size of the
    // array. With a payload at position 4, a declared size of 10 and a block length of 9, has(4)
    // is true and has(5) is false.
    bool has(int k) const {
        return k >= 0 && k < m_section.size && m_section.position + k < m_block.length &&
               m_section.position + k < static_cast<int>(sizeof m_block.data);
    }
    // Makes no check of its own; call it only after has(k) was true for the same k.
    uint8_t at(int k) const { return m_block.data[m_section.position + k]; }
    int size() const { return m_section.size; }

    // The field's new value: what the block holds at k, or `kept` where it holds nothing. Taken
    // and given by value, since the fields of the packed records may lie unaligned.
    template <typename Field> [[nodiscard]] Field byte(int k, Field kept) const {
        return has(k) ? static_cast<Field>(at(k)) : kept;
    }
    template <typename Field> [[nodiscard]] Field big16(int k, Field kept) const {
        // High byte first, and both bytes must be there: a field cut in half keeps its old value.
        return has(k) && has(k + 1) ? static_cast<Field>(at(k) << 8 | at(k + 1)) : kept;
    }
    [[nodiscard]] int32_t big24(int k, int32_t kept) const {
        // Testing the first and the last byte is enough, since the one between lies within the
        // same limits. Bytes 1, 2, 3 give 0x010203 = 66051. There is no sign: three 0xFF bytes
        // give 16777215, not -1.
        return has(k) && has(k + 2) ? at(k) << 16 | at(k + 1) << 8 | at(k + 2) : kept;
    }

  private:
    const blockrecord& m_block;
    BlockSection m_section;
};

std::optional<Payload> payload(const blockrecord& block, int id, int subid) {
    // An absent section gives nullopt, which the decoders treat either as an error or as "leave
    // these fields alone".
    const auto section = FindBlockSection(block, id, subid);
    if (!section)
        return std::nullopt;
    return Payload(block, *section);
}

// Entry bytes of a user block, bounded like the sections.
int32_t userDest(const uint8_t* e, int k) {
    // Three 0xFF bytes stand for no destination and become -1; 0, 1, 0 gives 256.
    const int32_t value = e[k] << 16 | e[k + 1] << 8 | e[k + 2];
    return value == 0xFFFFFF ? -1 : value;
}

} // namespace

// Returns the first section that matches; a subid of anySubId or more accepts any sub-id. The
// position is that of the payload, so the sub-id lies one byte before it. The payload itself may
// run past the end of the block, which is why fields are read through Payload::has.
std::optional<BlockSection> FindBlockSection(const blockrecord& block, int id, int subid) {
    int pos = 1;
    while (pos + sectionHeader <= block.length) {
        const int size = block.data[pos + 1];
        if (block.data[pos] == id && (subid >= anySubId || block.data[pos + 2] == subid))
            return BlockSection{pos + sectionHeader, size};
        // The size counts the payload alone. A section at 1 with size 5 has its payload at 4 to 8
        // and the next header at 9. The step is at least 3, so the loop ends even on zero sizes.
        pos += sectionHeader + size;
    }
    return std::nullopt;
}

// True only when the sections end exactly at the block's length. One section of size 5 fits a
// length of 9 (1 + 3 + 5); with a length of 10 the stray byte starts another header, the position
// passes 10 and the check fails. A block with no section fails too.
bool CheckSectionChain(const blockrecord& block) {
    int pos = 1;
    // A header cut short by the end of the block runs past it as well: its size byte (inside
    // the data either way) moves the position beyond the length.
    while (pos < block.length)
        pos += sectionHeader + block.data[pos + 1];
    return pos == block.length && block.length > 1;
}

// The code is the index into the table. Code 0 gives 23; code 20 and codes outside 0 to 31 give
// -1. Codes 30 and 31 both give 13, so the code cannot be recovered from the result.
int CCTypeToDeviceType(int code) {
    static constexpr std::array<int8_t, 32> types{23, 41, 40, 21, 20, 33, 27, 28, 26, 37, 29,
                                                  30, 45, 22, 44, 32, 42, 43, 24, 25, -1, 38,
                                                  34, 36, 35, 39, 10, 47, 48, 49, 13, 13};
    return code >= 0 && code < static_cast<int>(types.size()) ? types[code] : -1;
}

// A separate numbering for blocks with diverterBit set: code 0 means 12 here but 23 in the table
// above. Codes outside 0 to 3 give -1.
int DiverterTypeToDeviceType(int code) {
    static constexpr std::array<int8_t, 4> types{12, 13, 11, 14};
    return code >= 0 && code < static_cast<int>(types.size()) ? types[code] : -1;
}

DecodeResult DecodeCCBlock(const blockrecord& block, uint8_t cc, zvCC& record) {
    const auto s16 = payload(block, sectionCc, 0);
    const auto s17 = payload(block, sectionCcOptions, 0);
    // Both sections are required, and this is tested before the first write, so a refused block
    // leaves the record as it was.
    if (!s16 || !s17)
        return DecodeResult::RangeError;
    record.typ = ccNodeType;
    record.cc = cc;
    // The zone list is not taken from the block; it is reset even when the record came from the
    // setup file.
    std::memset(record.zone, 255, sizeof record.zone);
    record.digits = s16->byte(7, record.digits);
    record.menulang = s16->byte(8, record.menulang);
    record.statlang = s16->byte(9, record.statlang);
    record.rssb = s16->byte(11, record.rssb);
    record.alarmrs = s17->byte(1, record.alarmrs);
    record.alarmrx = s17->byte(2, record.alarmrx);
    record.feuerrs = s17->byte(3, record.feuerrs);
    record.feuerrx = s17->byte(4, record.feuerrx);
    record.tranfra = s17->byte(8, record.tranfra);
    record.prtprot = s17->byte(9, record.prtprot);
    record.prtendlos = s17->byte(10, record.prtendlos);
    record.prtzeilen = s17->byte(11, record.prtzeilen);
    record.powermax = s17->byte(13, record.powermax);
    record.emptymode = s17->byte(14, record.emptymode);
    record.masterccrs = s17->byte(15, record.masterccrs);
    record.relaisdev = s17->byte(16, record.relaisdev);
    record.relaisaks = s17->byte(17, record.relaisaks);
    record.historyon = s17->byte(18, record.historyon);
    record.canlong = s17->byte(19, record.canlong);
    record.statbycc = s17->byte(20, record.statbycc);
    return DecodeResult::Done;
}

std::optional<uint8_t> zoneofblock(const blockrecord& block) {
    const auto p = payload(block, sectionZone, anySubId);
    // has(zoneByte) needs a declared size of at least 34 and the byte itself to have arrived, so
    // it is the stricter of the two size tests.
    if (!p || p->size() < minZonePayload || !p->has(zoneByte))
        return std::nullopt;
    return p->at(zoneByte);
}

DecodeResult DecodeZoneBlock(const blockrecord& block, uint8_t cc, zvZone& record) {
    const auto section = FindBlockSection(block, sectionZone, anySubId);
    // Tested before the first write, so the record stays unchanged on an error.
    if (!section || !zoneofblock(block))
        return DecodeResult::RangeError;
    const Payload p(block, *section);
    record.typ = zoneNodeType;
    record.cc = cc;
    // The byte before the payload is the section's sub-id; the search accepted any value, and it
    // is kept here as the segment number.
    record.segnr = block.data[section->position - 1];
    record.blowerdev = p.byte(0, record.blowerdev);
    record.blowerGU = p.byte(1, record.blowerGU);
    record.blowercap = p.byte(2, record.blowercap);
    record.blowertyp = p.byte(3, record.blowertyp);
    record.blowerauszeit = p.byte(4, record.blowerauszeit);
    record.blowernachlzeit = p.byte(5, record.blowernachlzeit);
    record.phasenwd = p.byte(6, record.phasenwd);
    record.speed = p.byte(7, record.speed);
    record.blowerMZ = p.byte(8, record.blowerMZ);
    record.blowermotnr = p.byte(9, record.blowermotnr);
    record.frequenz = p.byte(10, record.frequenz);
    // Bytes 16 to 26 repeat the layout of bytes 0 to 10 for the second set of blower fields, 16
    // bytes further on.
    record.blowerdev1 = p.byte(16, record.blowerdev1);
    record.blowerGU1 = p.byte(17, record.blowerGU1);
    record.blowercap1 = p.byte(18, record.blowercap1);
    record.blowertyp1 = p.byte(19, record.blowertyp1);
    record.blowerauszeit1 = p.byte(20, record.blowerauszeit1);
    record.blowernachlzeit1 = p.byte(21, record.blowernachlzeit1);
    record.phasenwd1 = p.byte(22, record.phasenwd1);
    record.speed1 = p.byte(23, record.speed1);
    record.blowerMZ1 = p.byte(24, record.blowerMZ1);
    record.blowermotnr1 = p.byte(25, record.blowermotnr1);
    record.frequenz1 = p.byte(26, record.frequenz1);
    record.rootdev = p.byte(32, record.rootdev);
    record.zone = p.byte(zoneByte, record.zone);
    // From here on fields differ in width: the four destinations take three bytes each, 34 to 45,
    // and suchzeit takes 47 and 48. A changed offset must leave these runs whole.
    record.lumpdest = p.big24(34, record.lumpdest);
    record.glumpdest = p.big24(37, record.glumpdest);
    record.fixdest1 = p.big24(40, record.fixdest1);
    record.fixdest2 = p.big24(43, record.fixdest2);
    record.rauszeit = p.byte(46, record.rauszeit);
    record.suchzeit = p.big16(47, record.suchzeit);
    record.MCanz = p.byte(49, record.MCanz);
    record.MCzeit = p.byte(50, record.MCzeit);
    record.Aerror = p.byte(51, record.Aerror);
    record.Berror = p.byte(52, record.Berror);
    record.Cerror = p.byte(53, record.Cerror);
    record.Derror = p.byte(54, record.Derror);
    record.Eerror = p.byte(55, record.Eerror);
    record.Perror = p.byte(56, record.Perror);
    record.fahrroutine = p.byte(57, record.fahrroutine);
    record.MCmax = p.byte(58, record.MCmax);
    record.MCoverbook = p.byte(59, record.MCoverbook);
    return DecodeResult::Done;
}

std::optional<uint16_t> deviceofblock(const blockrecord& block) {
    // The whole chain has to add up, not just the device section, because the id depends on a byte
    // found through a declared size.
    if (block.length < 1 || !CheckSectionChain(block))
        return std::nullopt;
    const auto p = payload(block, sectionDevice, 0);
    if (!p || p->size() < 1 || !p->has(p->size() - 1))
        return std::nullopt;
    // The high byte is the last byte of the device section's payload, the low byte is the block's
    // first byte. With 3 at the end of the payload and data[0] = 5 the id is 0x0305.
    return static_cast<uint16_t>(p->at(p->size() - 1) << 8 | block.data[0]);
}

DecodeResult DecodeDeviceBlock(const blockrecord& block, uint8_t cc, zvdevice& record) {
    const auto id = deviceofblock(block);
    if (!id)
        return DecodeResult::RangeError;
    // Dereferenced without a test because deviceofblock has just found the same section.
    const Payload s0 = *payload(block, sectionDevice, 0);
    record.devnr = *id;
    record.cc = cc;
    if (s0.has(0)) {
        record.cctyp = s0.at(0);
        // The top bit of the block's first byte selects the table. The raw code stays in cctyp,
        // and a code without a device type is stored as 255.
        const int typ = (block.data[0] & diverterBit) != 0 ? DiverterTypeToDeviceType(s0.at(0))
                                                           : CCTypeToDeviceType(s0.at(0));
        record.typ = typ < 0 ? 255 : static_cast<uint8_t>(typ);
    }
    record.userstate = s0.byte(1, record.userstate);
    record.devbefore = s0.byte(2, record.devbefore);
    record.dir = s0.byte(3, record.dir);
    record.dist = s0.big16(4, record.dist);
    record.saugrs = s0.byte(6, record.saugrs);
    record.blasrs = s0.byte(7, record.blasrs);
    record.NT = s0.byte(8, record.NT);
    record.traffic = s0.byte(9, record.traffic);
    record.oben = s0.byte(10, record.oben);

    // This section and those below are optional; when one is missing, its fields keep their values
    // and the block still counts as decoded.
    if (const auto s1 = payload(block, sectionStation, 0)) {
        record.sendrfid = s1->byte(0, record.sendrfid);
        record.recrfid = s1->byte(1, record.recrfid);
        record.aks = s1->byte(5, record.aks);
        record.sprio = s1->byte(7, record.sprio);
        record.rprio = s1->byte(8, record.rprio);
        record.tbhsoll = s1->byte(9, record.tbhsoll);
        record.kv = s1->byte(10, record.kv);
        // Any nonzero byte is stored as 1. Without the byte the old value stays, hence the test
        // instead of a plain at().
        if (s1->has(11))
            record.recfast = s1->at(11) != 0 ? 1 : 0;
        if (s1->has(12))
            record.sendfast = s1->at(12) != 0 ? 1 : 0;
    }
    if (const auto s2 = payload(block, sectionRouting, 0)) {
        record.umlgrund = s2->byte(0, record.umlgrund);
        record.umldest = s2->big24(1, record.umldest);
        // One byte holds two fields: 0x31 gives recsecmode 1 and recsecakt 3.
        if (s2->has(4)) {
            record.recsecmode = s2->at(4) & 0x0F;
            record.recsecakt = s2->at(4) >> 4;
        }
        record.returntime = s2->byte(5, record.returntime);
        record.wendedev = s2->byte(10, record.wendedev);
        record.gruppe = s2->byte(11, record.gruppe);
        record.errorstrat = s2->byte(12, record.errorstrat);
        // Three groups of six bytes, at 13, 19 and 25; the last ends at 30, just before brakedev
        // at 31. The byte at 16 + 6 * i is not read.
        for (int i = 0; i < 3; ++i) {
            record.sendcmd[i] = s2->byte(13 + 6 * i, record.sendcmd[i]);
            record.dial[i] = s2->byte(14 + 6 * i, record.dial[i]);
            record.brakeswitch[i] = s2->byte(15 + 6 * i, record.brakeswitch[i]);
            record.RSBdelay[i] = s2->byte(17 + 6 * i, record.RSBdelay[i]);
            if (s2->has(18 + 6 * i)) {
                record.sendsecmode[i] = s2->at(18 + 6 * i) & 0x0F;
                record.sendsecakt[i] = s2->at(18 + 6 * i) >> 4;
            }
        }
        record.brakedev = s2->byte(31, record.brakedev);
        record.neighborzone = s2->byte(32, record.neighborzone);
        record.neighbordev = s2->byte(33, record.neighbordev);
        record.equiped = s2->byte(34, record.equiped);
        record.slots = s2->byte(35, record.slots);
        record.emptydev = s2->byte(36, record.emptydev);
        record.defkurzwahl = s2->byte(37, record.defkurzwahl);
        record.ventilation = s2->byte(38, record.ventilation);
    }
    // Each motor has a section of its own, with the motor number 0 to 7 as sub-id; motors the
    // block leaves out keep their parameters.
    for (int m = 0; m < 8; ++m) {
        if (const auto s3 = payload(block, sectionMotor, m)) {
            for (int k = 0; k < 4; ++k)
                record.motpar[m][k] = s3->byte(k, record.motpar[m][k]);
        }
    }
    // Here the sub-id is the short-dial key 0 to 9, and the payload is one three-byte number.
    for (int k = 0; k < 10; ++k) {
        if (const auto s4 = payload(block, sectionShortDial, k))
            record.kurzwahl[k] = s4->big24(0, record.kurzwahl[k]);
    }
    if (const auto s5 = payload(block, sectionHome, 0))
        record.homepos = s5->byte(0, record.homepos);
    return DecodeResult::Done;
}

DecodeResult DecodeUserBlock(const blockrecord& block, uint8_t cc, const FindDevice& finddevice,
                             UserBlock& result) {
    // Cleared first, so the caller finds no users from an earlier block when this one is ignored
    // or refused.
    result = {};
    if (block.length < 1 || block.data[0] != userBlockMark)
        return DecodeResult::Ignored;
    const int size = block.length >= 2 ? block.data[1] : 0;
    // The loop below reads up to b[35], so minUserEntry has to cover those bytes; extend both
    // together. The test also keeps a size of 0 out of the division.
    if (size < minUserEntry)
        return DecodeResult::RangeError;
    const int bytes = block.length > 4 ? block.length - 4 : 0;
    // Entries start at byte 4. A length of 76 with size 36 gives two entries; a length of 80 gives
    // the same two and sets the flag for the 4 bytes left over.
    result.lengthmismatch = bytes % size != 0;
    for (int e = 0; e < bytes / size; ++e) {
        const uint8_t* b = block.data + 4 + e * size;
        // The number 0 is only a placeholder: MergeDownloadedUser sets usrnr when it finds a place
        // in the table.
        user u = setupfile::defaultuser(0);
        u.aktiv = (b[0] & 1) != 0;
        const auto* name = reinterpret_cast<const char*>(b + 1);
        // The name fills b[1] to b[16] and has no terminating zero when all 16 bytes are used, so
        // strnlen limits the length.
        u.name = windows1252::toUnicode(QByteArray(name, static_cast<qsizetype>(strnlen(name, 16))))
                     .toStdU16String();
        u.dest = userDest(b, 17);
        // The block carries a device number within the central control; finddevice turns it into
        // the value the user record holds, as it does for mzdev below.
        u.dev = finddevice(cc, b[20]);
        u.mz = b[21];
        u.mzdev = finddevice(cc, b[22]);
        u.access = static_cast<uint16_t>(b[23] << 8 | b[24]);
        u.group = b[25];
        u.umlgrund = b[26];
        u.umlziel = b[27] << 16 | b[28] << 8 | b[29];
        u.destgroup = b[30];
        u.destspeed = b[31];
        u.destprio = b[32];
        u.secrec = b[33];
        u.mzstop = b[34];
        u.mzstopdev = b[35];
        u.cc = cc;
        u.valid = true;
        result.users.push_back(std::move(u));
    }
    return DecodeResult::Done;
}

} // namespace download
