#pragma once

#include "apps/history/transportrow.h"

#include <QStringList>

// The exports carry columns 0 to 32 of the transport grid, with the grid's own titles and texts.
inline constexpr int exportColumnCount = 33;

// The grid's column titles; the picture column 3 has none.
QStringList exporttitles();
// The texts of one exported record, as the grid's row shows them.
QStringList exporttexts(const transport& record, const RowContext& context);
