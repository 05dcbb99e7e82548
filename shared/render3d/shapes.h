#pragma once

#include "shared/render3d/gfxvector.h"
#include "shared/render3d/glsink.h"

// Placements of the shared shapes, each leaving the matrix as it found it. Positions are in the
// frame the caller has set up.
namespace shapes {

inline constexpr double tubeRadius = 0.04;

// The tube list upright at (x, y) between two heights, of the given radius.
void tubeZ(GlSink& gl, double x, double y, double zFrom, double zTo, double radius = tubeRadius);
// The tube list from one point to another, turned as a tube-path step.
void tubeBetween(GlSink& gl, const dVektorTAG& from, const dVektorTAG& to,
                 double radius = tubeRadius);
// A unit-cube list stretched between two corners.
void stretched(GlSink& gl, uint32_t list, const dVektorTAG& a, const dVektorTAG& b);
// The wire basket stretched over the given extent (top at b.z).
void basket(GlSink& gl, const dVektorTAG& a, const dVektorTAG& b);
// The channel under an outlet at (x, y).
void channel(GlSink& gl, double x, double y);
// A sphere-list scaled to the given radii at a point.
void ellipsoid(GlSink& gl, const dVektorTAG& at, double rx, double ry, double rz);
// A quad facing +y in the plane y, optionally with texture coordinates that read right from +y
// (s 0 at x1, t 0 at z0).
void quadY(GlSink& gl, double x0, double x1, double y, double z0, double z1, bool textured = false);
// A list at a point.
void listAt(GlSink& gl, uint32_t list, const dVektorTAG& at);

} // namespace shapes
