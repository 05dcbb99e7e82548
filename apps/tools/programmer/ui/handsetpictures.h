#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

// The pictures of the handset, drawn rather than stored: the body (288 x 340, shown stretched
// over the window, its top-left colour marking what lies outside the shape) and the keypad
// (235 x 237, shown stretched over 175 x 175) in seven states, picture n with hot zone n lit.
namespace handsetpictures {

inline constexpr QSize bodySize{288, 340};
inline constexpr QSize windowSize{378, 495};
inline constexpr QSize keypadPictureSize{235, 237};
inline constexpr QSize keypadSize{175, 175};

// Where the controls sit on the window, so that the body's panels lie under them.
inline constexpr QRect titleArea{34, 18, 290, 22};
inline constexpr QRect displayArea{34, 56, 242, 74};
inline constexpr QRect zoneLabelArea{290, 54, 70, 20};
inline constexpr QRect zoneEditArea{298, 76, 56, 24};
inline constexpr QRect trackbarArea{312, 106, 28, 228};
inline constexpr QRect keypadArea{56, 166, 175, 175};
inline constexpr QRect closeArea{338, 16, 20, 20};

QImage body();
QImage keypad(int litZone);

} // namespace handsetpictures
