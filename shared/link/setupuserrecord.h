#pragma once

#include "shared/model/zvuser.h"
#include "shared/services/inidocument.h"

#include <QString>

#include <cstdint>

// The system users in the setup file, one section "user" + number each (0 to 1023).
namespace setupfile {

QString usersection(uint16_t usrnr);

// The number asked for is the record's `usrnr`. False when the section's `usrnr` differs (also
// when there is no such section): the record then carries that `usrnr`, is not valid and keeps
// its other fields. True otherwise, valid or not; texts keep their first 30 characters, but
// `pagernr` stays whole.
bool readuser(const IniDocument& setup, user& record);
// Writes every key when the user is valid, or when the section was written before (key
// `exists`), so a user that was given up is stored once more as not valid; a section is never
// created for a user that is not valid. Only the document changes; the file's save writes it.
void writeuser(IniDocument& setup, const user& record);
// The record of a user that is not there.
user defaultuser(uint16_t n);

} // namespace setupfile
