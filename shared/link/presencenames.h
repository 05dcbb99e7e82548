#pragma once

#include <QString>

// The titles by which the programs find each other: each program holds the presence of its
// window's title in the local data directory (platform/presencelock.h) for as long as that
// window exists, and the others probe it. The real windows carry these titles too.
namespace presence {

// The main program's front-end bar; the viewers and the gateway end once it is gone.
inline constexpr char16_t mainProgram[] = u"ZV20FrontEnd";
// The gateway's main window.
inline constexpr char16_t gateway[] = u"Bivex";
// The 3D view's navigation pad; the setup editor watches for it.
inline constexpr char16_t plantViewPad[] = u"ZV-Gfx-RC";
// The setup editor's main window; the 3D view watches for it.
inline constexpr char16_t setupEditor[] = u"ZV20SetupEd";

// A title as the presence lock and the window title take it.
inline QString title(const char16_t* name) { return QString::fromUtf16(name); }

} // namespace presence
