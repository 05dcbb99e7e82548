/*
 * Picks for each mark the first of its candidate places that lies inside the area and keeps the
 * gap to the places already taken. Earlier marks go first and are never moved for later ones.
 */
#include "apps/history/markplaces.h"

std::vector<int> placemarks(const std::vector<std::vector<QRectF>>& marks, const QRectF& area,
                            double gap) {
    std::vector<int> chosen;
    std::vector<QRectF> taken;
    chosen.reserve(marks.size());
    for (const std::vector<QRectF>& places : marks) {
        int choice = -1;
        for (size_t p = 0; p < places.size() && choice < 0; ++p) {
            const QRectF& place = places[p];
            if (!area.contains(place))
                continue;
            // Only the new place is widened, so the gap counts once: with gap 4, places 3 apart
            // collide.
            const QRectF spaced = place.adjusted(-gap, -gap, gap, gap);
            bool free = true;
            for (const QRectF& other : taken)
                if (spaced.intersects(other)) {
                    free = false;
                    break;
                }
            if (free)
                choice = static_cast<int>(p);
        }
        if (choice >= 0)
            taken.push_back(places[static_cast<size_t>(choice)]);
        // A mark without a free place gets -1, which keeps the result in step with marks.
        chosen.push_back(choice);
    }
    return chosen;
}
