#pragma once

#include <QStringView>

// The language texts and the fixed prompt titles of the setup editor.
namespace setupedtexts {

inline constexpr int quit = 101;
inline constexpr int fileMenu = 108;
inline constexpr int mainCaption = 300;
inline constexpr int editUsers = 301;
inline constexpr int editSystemSetup = 302;
inline constexpr int newCc = 310;
inline constexpr int newZone = 311;
inline constexpr int deleteDevice = 312;
inline constexpr int save = 313;
inline constexpr int load = 314;
inline constexpr int loadFromCc = 315;
inline constexpr int expandAll = 316;
inline constexpr int collapseAll = 317;
inline constexpr int newBuilding = 318;
inline constexpr int print = 802;

inline constexpr int saveChanges = 319;
inline constexpr int buildingRange = 355;
inline constexpr int ccRange = 493; // followed by the highest CC number
inline constexpr int tooManyChildren = 494;
inline constexpr int deleteBelowFirst = 495;
inline constexpr int allCcsUsed = 496;
inline constexpr int tableFull = 497;
inline constexpr int notSavedUsedTwice = 498; // followed by the nodes
inline constexpr int notSaved = 499;          // followed by the reason
inline constexpr int discardAndLoad = 1300;
inline constexpr int notLoaded = 1301;  // followed by the sections
inline constexpr int usedTwice = 1302;  // followed by the nodes
inline constexpr int loadFailed = 1303; // followed by the reason

inline constexpr QStringView askCc = u"Enter CC Number";
inline constexpr QStringView askZone = u"Enter Zone Number";
inline constexpr QStringView askBuilding = u"Enter Building Number";
inline constexpr QStringView askDevice = u"Enter Device Number";
inline constexpr QStringView askNewNumber = u"Enter new Dev.Nr. for: ";

} // namespace setupedtexts
