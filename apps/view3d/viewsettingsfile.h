#pragma once

#include "apps/view3d/viewstate.h"

#include <QString>

#include <optional>

// Section "Options" of "ZV20Panora.ini" in the local data directory: the nine view options and
// the default view (eye and centre in tenths, zoom in thousandths). Each call opens the file,
// reads or edits it and, when writing, saves it at once, so the window placements that the same
// file holds (written on their own by the forms) are never overwritten by a stale copy.
class ViewSettingsFile {
  public:
    static QString fileName() { return QStringLiteral("ZV20Panora.ini"); }
    static QString section() { return QStringLiteral("Options"); }

    explicit ViewSettingsFile(const QString& localdir);
    const QString& path() const { return m_path; }

    // Reads the nine option keys with the view's fields as defaults, clamped to their ranges.
    // False, with the view unchanged, when the file cannot be opened.
    bool LoadOptions(ViewState& view) const;
    // Writes the nine option keys; with defaultView also the seven default-view keys.
    bool SaveOptions(const ViewState& view, bool defaultView) const;
    bool SaveDefaultView(const ViewState& view) const;
    // The stored default view, each missing key keeping the view's current value (the zoom
    // clamped); nothing when the file cannot be opened.
    std::optional<ViewState> LoadDefaultView(const ViewState& view) const;

  private:
    QString m_path;
};

// The integer the file stores for a coordinate (tenths) or a zoom (thousandths).
int32_t tenths(double v);
int32_t thousandths(double v);
