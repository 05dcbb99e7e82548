#pragma once

#include "apps/history/eventtexts.h"
#include "shared/link/eventreader.h"
#include "shared/model/transport.h"

#include <QStringList>

#include <optional>

inline constexpr int detailLineLimit = 128;
inline constexpr int zoneEventLimit = 26;

// The detail panel's text for a transport: a header and the events of its sender's zone from the
// transport's first event on. Nothing for a transport without time 2 and time 3 (still running),
// which leaves the panel as it is.
std::optional<QStringList> transportdetails(EventReader& events, EventTexts& texts,
                                            const transport& record, bool longdetails);
// The newest events of one zone, newest first, within one day before the newest event. Empty
// when there is no zone or no event: the panel is cleared.
QStringList zoneevents(EventReader& events, EventTexts& texts, uint8_t zone);
// Brings shown to the lines of fresh, rewriting only lines that differ; returns how many lines
// were written or removed. An empty fresh list changes nothing.
int mergelines(QStringList& shown, const QStringList& fresh);
