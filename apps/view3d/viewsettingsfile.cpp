/*
 * Converts the view block to and from the keys of the settings file. Loading works on a copy that
 * is clamped before it is handed over, so the caller never sees a half-read view. Saving opens the
 * file, sets its keys and ends in one shared step that reports a failure. Options and default view
 * are separate sets of keys; SaveOptions can write both in one save, while LoadOptions leaves the
 * camera pose to LoadDefaultView.
 */
#include "apps/view3d/viewsettingsfile.h"

#include "apps/view3d/view3dlog.h"
#include "platform/zvpath.h"
#include "shared/services/formini.h"

#include <QFileInfo>

#include <cmath>
#include <limits>

namespace {

// Shared by both save methods, so the default view has one format. An eye x of -0.5 is stored as
// -5 and a zoom of 1.25 as 1250. The keys must match those in LoadDefaultView.
void writeDefaultView(TFormIni& ini, const ViewState& view) {
    const QString s = ViewSettingsFile::section();
    ini.writeinteger(s, QStringLiteral("defviewx"), tenths(view.eye.x));
    ini.writeinteger(s, QStringLiteral("defviewy"), tenths(view.eye.y));
    ini.writeinteger(s, QStringLiteral("defviewz"), tenths(view.eye.z));
    ini.writeinteger(s, QStringLiteral("defcenterx"), tenths(view.centre.x));
    ini.writeinteger(s, QStringLiteral("defcentery"), tenths(view.centre.y));
    ini.writeinteger(s, QStringLiteral("defcenterz"), tenths(view.centre.z));
    ini.writeinteger(s, QStringLiteral("zoom"), thousandths(view.zoom));
}

// A failed write is logged with its path and also returned, so the caller can tell the user.
bool save(TFormIni& ini, const QString& path) {
    if (ini.saveini())
        return true;
    qCWarning(view3dLog) << "the view settings could not be written to" << path << ":"
                         << ini.lasterror();
    return false;
}

} // namespace

// Rounded half up, so that a negative coordinate comes back as it was stored (-2.0 is -20, not
// the -19 that adding 0.5 and cutting towards zero would give, which made the view creep).
int32_t tenths(double v) { return static_cast<int32_t>(std::floor(v * 10 + 0.5)); }
// Cutting after adding 0.5 rounds to nearest for positive values, which the zoom limits guarantee
// for a clamped zoom: 0.2 gives 200.
int32_t thousandths(double v) { return static_cast<int32_t>(std::trunc(v * 1000 + 0.5)); }

// Without a local directory the path stays empty, and each load and save then gives up before
// touching a file.
ViewSettingsFile::ViewSettingsFile(const QString& localdir)
    : m_path(localdir.isEmpty() ? QString() : zvpath::join(localdir, fileName())) {}

bool ViewSettingsFile::LoadOptions(ViewState& view) const {
    TFormIni ini;
    if (m_path.isEmpty() || !QFileInfo::exists(m_path) || !ini.openini(m_path))
        return false;
    const QString s = section();
    // The present values serve as defaults, so a key absent from the file leaves its option as it
    // was.
    ViewState v = view;
    v.parallel = ini.readbool(s, QStringLiteral("parallel"), v.parallel);
    v.softmove = ini.readbool(s, QStringLiteral("softmove"), v.softmove);
    v.grid = ini.readbool(s, QStringLiteral("grid"), v.grid);
    v.axis = ini.readbool(s, QStringLiteral("axis"), v.axis);
    // The colour passes through a signed integer in both directions; the casts keep its 32 bits,
    // so a value with the top bit set is stored as a negative number and comes back unchanged.
    v.bcolor = static_cast<uint32_t>(
        ini.readinteger(s, QStringLiteral("bcolor"), static_cast<int32_t>(v.bcolor)));
    v.step = ini.readinteger(s, QStringLiteral("step"), v.step);
    v.floorBMP = ini.readbool(s, QStringLiteral("floorBMP"), v.floorBMP);
    v.autozoom = ini.readinteger(s, QStringLiteral("autozoom"), v.autozoom);
    v.nav2d = ini.readbool(s, QStringLiteral("nav2d"), v.nav2d);
    const ViewState clamped = clampedView(v);
    // The log shows the values as read, before limiting: a step of 500 is reported as 500 and used
    // as 100. Zoom is not compared because it is not read here.
    if (clamped.step != v.step || clamped.autozoom != v.autozoom)
        qCWarning(view3dLog) << "out-of-range option in" << m_path << "limited: step" << v.step
                             << "autozoom" << v.autozoom;
    view = clamped;
    return true;
}

bool ViewSettingsFile::SaveOptions(const ViewState& view, bool defaultView) const {
    TFormIni ini;
    if (m_path.isEmpty())
        return false;
    ini.openini(m_path);
    const QString s = section();
    ini.writebool(s, QStringLiteral("parallel"), view.parallel);
    ini.writebool(s, QStringLiteral("softmove"), view.softmove);
    ini.writebool(s, QStringLiteral("grid"), view.grid);
    ini.writebool(s, QStringLiteral("axis"), view.axis);
    ini.writeinteger(s, QStringLiteral("bcolor"), static_cast<int32_t>(view.bcolor));
    ini.writeinteger(s, QStringLiteral("step"), view.step);
    ini.writebool(s, QStringLiteral("floorBMP"), view.floorBMP);
    ini.writeinteger(s, QStringLiteral("autozoom"), view.autozoom);
    ini.writebool(s, QStringLiteral("nav2d"), view.nav2d);
    // Without this flag the stored default view is not touched, so changing an option does not
    // replace it with the present camera pose.
    if (defaultView)
        writeDefaultView(ini, view);
    return save(ini, m_path);
}

bool ViewSettingsFile::SaveDefaultView(const ViewState& view) const {
    TFormIni ini;
    if (m_path.isEmpty())
        return false;
    ini.openini(m_path);
    writeDefaultView(ini, view);
    return save(ini, m_path);
}

// The result is a copy of the given view with only eye, centre and zoom replaced; the display
// options pass through as they are.
std::optional<ViewState> ViewSettingsFile::LoadDefaultView(const ViewState& view) const {
    TFormIni ini;
    if (m_path.isEmpty() || !QFileInfo::exists(m_path) || !ini.openini(m_path))
        return std::nullopt;
    const QString s = section();
    // A missing or unreadable key keeps the current value exactly.
    constexpr int32_t missing = std::numeric_limits<int32_t>::min();
    // The smallest 32-bit integer marks an absent key, because 0 and negative numbers are valid
    // coordinates. A stored -20 becomes -2.0, while an absent key returns the current value
    // without rounding it to tenths.
    const auto coordinate = [&](const char* key, double current) {
        const int32_t v = ini.readinteger(s, QString::fromLatin1(key), missing);
        return v == missing ? current : v * 0.1;
    };
    ViewState v = view;
    v.eye = {coordinate("defviewx", view.eye.x), coordinate("defviewy", view.eye.y),
             coordinate("defviewz", view.eye.z)};
    v.centre = {coordinate("defcenterx", view.centre.x), coordinate("defcentery", view.centre.y),
                coordinate("defcenterz", view.centre.z)};
    const int32_t zoom = ini.readinteger(s, QStringLiteral("zoom"), missing);
    v.zoom = zoom == missing ? view.zoom : zoom * 0.001;
    // Only the zoom is taken from the clamped copy, so step and autozoom stay as the caller passed
    // them. A stored 0 becomes the minimum of 0.2.
    v.zoom = clampedView(v).zoom;
    return v;
}
