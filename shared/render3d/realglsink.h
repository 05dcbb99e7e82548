/*
 * Declares the drawing sink that turns each GlSink call into work for OpenGL and GLU. It has no
 * record of the GL state among its members; all it holds are three raw GLU quadric pointers, which
 * is why it cannot be copied.
 */
#pragma once

#include "shared/render3d/glsink.h"

// The members need only a pointer to this type, so a forward declaration is enough and the GLU
// header stays out of every includer.
struct GLUquadric;

// Forwards to the OpenGL 1.1 context that is current on the calling thread. Create, use and
// destroy it only while that context is current.
class RealGlSink : public GlSink {
  public:
    RealGlSink();
    ~RealGlSink() override;
    // A copy would hold the same quadric pointers as its source, leaving two owners for each.
    RealGlSink(const RealGlSink&) = delete;
    RealGlSink& operator=(const RealGlSink&) = delete;

    void newList(uint32_t name) override;
    void endList() override;
    void callList(uint32_t name) override;
    void loadIdentity() override;
    void translate(double x, double y, double z) override;
    void rotate(double degrees, double x, double y, double z) override;
    void scale(double x, double y, double z) override;
    void pushMatrix() override;
    void popMatrix() override;
    void color(double r, double g, double b, double a) override;
    void normal(double x, double y, double z) override;
    void texCoord(double s, double t) override;
    void vertex(double x, double y, double z) override;
    void begin(GlPrim primitive) override;
    void end() override;
    void enable(GlCap cap) override;
    void disable(GlCap cap) override;
    void bindTexture(uint32_t name) override;
    void textureBlend(const std::array<double, 4>& ink) override;
    void textureModulate() override;
    void polygonsFilled() override;
    void smoothShading() override;
    void sphere(double radius, int slices, int stacks) override;
    void cylinder(double base, double top, double height, int slices, int stacks,
                  bool textureCoords) override;
    uint32_t makeTexture(const QImage& picture) override;
    void deleteTexture(uint32_t name) override;

  private:
    // A GLU quadric carries its own drawing settings, such as normals and texture coordinates, so
    // separate ones can keep different settings.
    GLUquadric* m_sphere;
    GLUquadric* m_tube;
    GLUquadric* m_cone;
};
