#pragma once

#include <QRectF>

#include <vector>

// Where the texts drawn on a chart go, worked out without a chart: each mark offers the places
// it may take, best first. A mark takes the first of them that lies inside the area and keeps
// at least `gap` pixels from every mark placed before it; a mark with no such place is left
// out, so that crowded marks thin out instead of running into each other.
// The result holds, for each mark, the index of its place, or -1 when it is left out.
std::vector<int> placemarks(const std::vector<std::vector<QRectF>>& marks, const QRectF& area,
                            double gap);
