#pragma once

#include <QImage>
#include <QString>

// Pictures of our own for the texture slots a view fills: the digits, the zone-state words, the
// operator panel, the blower and the dash pattern of tubes carrying air. Each is small, painted
// at run time, and needs a QGuiApplication for its font.
namespace defaultpictures {

QImage word(const QString& text); // dark text on white, also the digits 0 to 9
QImage zoneStateWord(int state);  // "Serv" ... "Freeze" for 0 to 9
QImage panel();
QImage blower(int variant); // 0 to 4: the five blower pictures of slots 13 to 17
QImage dashes();
QImage black();

} // namespace defaultpictures
