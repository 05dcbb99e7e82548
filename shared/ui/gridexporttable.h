#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// A grid as the exports and the printout take it: one title row and the rows below it, every
// cell a text, a number or a check box. The grids fill it from their own rows, so the files
// hold what the window shows.
struct GridCell {
    enum class Kind { Text, Number, Check };

    Kind kind = Kind::Text;
    QString text;         // Text and Number (the digits as shown)
    bool checked = false; // Check

    static GridCell textcell(const QString& text) { return {Kind::Text, text, false}; }
    static GridCell numbercell(int value) { return {Kind::Number, QString::number(value), false}; }
    static GridCell checkcell(bool checked) { return {Kind::Check, {}, checked}; }
};

struct GridTable {
    QStringList titles;
    std::vector<std::vector<GridCell>> rows;
};
