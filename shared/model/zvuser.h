#pragma once

#include <cstdint>
#include <string>

// One system user of the setup file: a person or place that receives carriers. The record owns
// its texts; only the setup file stores it, key by key, so it has no byte layout to keep.
struct user {
    uint16_t usrnr; // equals the number in the user's section name
    int32_t dest;   // destination number, -1 none
    uint16_t dev;   // device id of the user's station, 65535 none
    uint8_t cc;
    std::u16string name;
    std::u16string phone;
    std::u16string email;
    std::u16string comment;
    uint16_t access;
    uint8_t group;
    uint8_t mz;
    uint16_t mzdev;
    uint8_t umlgrund;
    int32_t umlziel;
    uint8_t destgroup;
    bool aktiv;
    bool valid; // the record is in use
    uint8_t destspeed;
    uint8_t destprio;
    uint8_t secrec;
    uint8_t mzstop;
    uint16_t mzstopdev;
    uint8_t sendemail;
    uint8_t pager;
    std::u16string pagernr;
};

inline constexpr int userCount = 1024;

// What a lookup yields for a user that is not there.
inline user absentUser(uint16_t usrnr) {
    return user{.usrnr = usrnr,
                .dest = -1,
                .dev = 65535,
                .cc = 255,
                .name = {},
                .phone = {},
                .email = {},
                .comment = {},
                .access = 65535,
                .group = 255,
                .mz = 255,
                .mzdev = 65535,
                .umlgrund = 255,
                .umlziel = -1,
                .destgroup = 255,
                .aktiv = false,
                .valid = false,
                .destspeed = 255,
                .destprio = 255,
                .secrec = 255,
                .mzstop = 255,
                .mzstopdev = 65535,
                .sendemail = 0,
                .pager = 0,
                .pagernr = {}};
}
