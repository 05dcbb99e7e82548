/*
 * Cuts the grid's titles and row texts down to the exported columns; both lists have the same
 * length, so title and field match by index.
 */
#include "apps/history/exportrows.h"

#include "shared/services/language.h"

QStringList exporttitles() {
    QStringList titles;
    titles.reserve(exportColumnCount);
    for (int column = 0; column < exportColumnCount; ++column) {
        const int text = columntitle(column);
        // A column without a title still gets an empty entry; leaving it out would shift the later
        // titles by one.
        titles << (text != 0 && column != 3 ? langtext(text) : QString());
    }
    return titles;
}

QStringList exporttexts(const transport& record, const RowContext& context) {
    const TransportRow row = filltransportrow(record, context);
    QStringList texts;
    texts.reserve(exportColumnCount);
    for (int column = 0; column < exportColumnCount; ++column)
        texts << row.texts[static_cast<size_t>(column)];
    return texts;
}
