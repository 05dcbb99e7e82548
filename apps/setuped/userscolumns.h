#pragma once

#include <array>

// The columns of the user table, one user per row, and the language texts it shows.
namespace userscolumns {

enum Column : int {
    RowNumber = 0,
    Valid = 1,
    Aktiv = 2,
    Dest = 3,
    Name = 4,
    Dev = 5,
    Mz = 6,
    MzDev = 7,
    MzStop = 8,
    MzStopDev = 9,
    Umlgrund = 10,
    Umlziel = 11,
    DestGroup = 12,
    DestSpeed = 13,
    DestPrio = 14,
    Access = 15,
    Group = 16,
    Secrec = 17,
    Phone = 18,
    Email = 19,
    SendEmail = 20,
    Comment = 21,
    PagerNr = 22,
    Pager = 23,
};
inline constexpr int count = 24;

// The title of each column, by language text.
inline constexpr std::array<int, count> titleTexts = {305, 308, 770, 306, 307, 771, 772, 773,
                                                      774, 775, 777, 778, 779, 780, 781, 783,
                                                      784, 782, 785, 786, 791, 787, 789, 792};

inline constexpr bool ischeck(int column) {
    return column == Valid || column == Aktiv || column == SendEmail || column == Pager;
}
// The columns edited with a pick list.
inline constexpr bool ispicklist(int column) {
    return (column >= Dev && column <= Umlgrund) || column == Secrec;
}

} // namespace userscolumns

// The texts of the user table's window, menus and fixed choices.
namespace userstexts {

inline constexpr int firstMzStop = 341;   // 341 + k: stop bit k, 0..7
inline constexpr int firstUmlgrund = 725; // 725..728: 64, 1, 2, 4
inline constexpr int secrecBefore = 744;  // 744 + n: receive security n, 1..6
inline constexpr int sortAndSave = 309;
inline constexpr int loadFromCc = 315;
inline constexpr int programStations = 788;
inline constexpr int printTitle = 790;
inline constexpr int quit = 801;
inline constexpr int print = 802;
inline constexpr int exportMenu = 803;
inline constexpr int excel = 804;
inline constexpr int csv = 805;

} // namespace userstexts
