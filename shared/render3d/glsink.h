#pragma once

#include <QImage>

#include <array>
#include <cstdint>
#include <optional>

enum class GlCap : uint8_t { Lighting, Texture2D, Blend, DepthTest };
enum class GlPrim : uint8_t { Quads, QuadStrip, Lines, LineLoop, Polygon };

// Every OpenGL call the device renderer makes goes through here: the real sink forwards to the
// current context, a recorder keeps the calls so the geometry can be checked without a display.
// Matrix calls act on the model-view matrix. The sink owns the GLU quadrics the curved shapes
// are made with, so they live exactly as long as the rendering context they belong to.
class GlSink {
  public:
    virtual ~GlSink() = default;

    virtual void newList(uint32_t name) = 0; // compile only, never execute
    virtual void endList() = 0;
    virtual void callList(uint32_t name) = 0;

    virtual void loadIdentity() = 0;
    virtual void translate(double x, double y, double z) = 0;
    virtual void rotate(double degrees, double x, double y, double z) = 0;
    virtual void scale(double x, double y, double z) = 0;
    virtual void pushMatrix() = 0;
    virtual void popMatrix() = 0;

    virtual void color(double r, double g, double b, double a) = 0;
    virtual void normal(double x, double y, double z) = 0;
    virtual void texCoord(double s, double t) = 0;
    virtual void vertex(double x, double y, double z) = 0;
    virtual void begin(GlPrim primitive) = 0;
    virtual void end() = 0;

    virtual void enable(GlCap cap) = 0;
    virtual void disable(GlCap cap) = 0;
    virtual void bindTexture(uint32_t name) = 0;
    // How a bound texture shows: textureBlend paints its dark parts in the current colour and its
    // light parts in ink (a mask such as a label); textureModulate, the usual way, multiplies its
    // colours by the current colour. Modulate stays the rule outside the parts that blend.
    virtual void textureBlend(const std::array<double, 4>& ink) = 0;
    virtual void textureModulate() = 0;
    virtual void polygonsFilled() = 0; // both faces
    virtual void smoothShading() = 0;

    // Sphere about the origin with smooth normals and no texture coordinates.
    virtual void sphere(double radius, int slices, int stacks) = 0;
    // Open cylinder or cone from z = 0 to z = height with flat normals.
    virtual void cylinder(double base, double top, double height, int slices, int stacks,
                          bool textureCoords) = 0;

    // A 2D texture from a picture, of one byte a pixel for a greyscale picture; 0 when none could
    // be made.
    virtual uint32_t makeTexture(const QImage& picture) = 0;
    // Frees a texture made here; 0 is ignored.
    virtual void deleteTexture(uint32_t name) = 0;

    // The shared shapes are display lists of this context like the quadrics are its objects, so
    // every device of the context can call the same ones: they need compiling again only for
    // another panel picture (the one list that binds a texture of its own).
    bool sharedShapesFor(uint32_t panelTexture) const { return m_sharedShapes == panelTexture; }
    void sharedShapesCompiled(uint32_t panelTexture) { m_sharedShapes = panelTexture; }

  protected:
    void forgetSharedShapes() { m_sharedShapes.reset(); }

  private:
    std::optional<uint32_t> m_sharedShapes;
};
