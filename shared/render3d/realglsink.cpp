/*
 * Carries out the drawing calls of the renderer with fixed-function OpenGL and GLU, and turns
 * pictures into textures. Most calls go straight through to one GL function, so they act on the
 * context that is current and keep to GL's own order, such as vertices between begin and end. The
 * object itself holds only three quadrics, made once and shared by all spheres and cylinders.
 */
#include "shared/render3d/realglsink.h"

#include "shared/render3d/texturesize.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace {

GLenum capEnum(GlCap cap) {
    switch (cap) {
    case GlCap::Lighting:
        return GL_LIGHTING;
    case GlCap::Texture2D:
        return GL_TEXTURE_2D;
    case GlCap::Blend:
        return GL_BLEND;
    case GlCap::DepthTest:
        return GL_DEPTH_TEST;
    }
    // Reached only by a value outside the enumeration. With no default in the switch, compilers
    // can warn when a new enumerator has no case.
    return GL_LIGHTING;
}

GLenum primEnum(GlPrim prim) {
    switch (prim) {
    case GlPrim::Quads:
        return GL_QUADS;
    case GlPrim::QuadStrip:
        return GL_QUAD_STRIP;
    case GlPrim::Lines:
        return GL_LINES;
    case GlPrim::LineLoop:
        return GL_LINE_LOOP;
    case GlPrim::Polygon:
        return GL_POLYGON;
    }
    return GL_QUADS;
}

GLUquadric* newQuadric(GLenum normals, bool textureCoords) {
    GLUquadric* q = gluNewQuadric();
    gluQuadricDrawStyle(q, GLU_FILL);
    gluQuadricOrientation(q, GLU_OUTSIDE);
    gluQuadricNormals(q, normals);
    gluQuadricTexture(q, textureCoords ? GL_TRUE : GL_FALSE);
    return q;
}

} // namespace

// Each quadric keeps its settings for life, so drawing never has to switch them: smooth normals
// for spheres, flat ones for tubes and cones, and texture coordinates for tubes alone.
RealGlSink::RealGlSink()
    : m_sphere(newQuadric(GLU_SMOOTH, false)), m_tube(newQuadric(GLU_FLAT, true)),
      m_cone(newQuadric(GLU_FLAT, false)) {}

RealGlSink::~RealGlSink() {
    gluDeleteQuadric(m_sphere);
    gluDeleteQuadric(m_tube);
    gluDeleteQuadric(m_cone);
}

void RealGlSink::newList(uint32_t name) { glNewList(name, GL_COMPILE); }
void RealGlSink::endList() { glEndList(); }
void RealGlSink::callList(uint32_t name) { glCallList(name); }
// Also makes the modelview matrix the current one, so the translations and turns that follow act
// on it and not on the projection.
void RealGlSink::loadIdentity() {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
void RealGlSink::translate(double x, double y, double z) { glTranslated(x, y, z); }
void RealGlSink::rotate(double degrees, double x, double y, double z) {
    glRotated(degrees, x, y, z);
}
void RealGlSink::scale(double x, double y, double z) { glScaled(x, y, z); }
void RealGlSink::pushMatrix() { glPushMatrix(); }
void RealGlSink::popMatrix() { glPopMatrix(); }
void RealGlSink::color(double r, double g, double b, double a) { glColor4d(r, g, b, a); }
void RealGlSink::normal(double x, double y, double z) { glNormal3d(x, y, z); }
void RealGlSink::texCoord(double s, double t) { glTexCoord2d(s, t); }
void RealGlSink::vertex(double x, double y, double z) { glVertex3d(x, y, z); }
void RealGlSink::begin(GlPrim primitive) { glBegin(primEnum(primitive)); }
void RealGlSink::end() { glEnd(); }
void RealGlSink::enable(GlCap cap) { glEnable(capEnum(cap)); }
void RealGlSink::disable(GlCap cap) { glDisable(capEnum(cap)); }
void RealGlSink::bindTexture(uint32_t name) { glBindTexture(GL_TEXTURE_2D, name); }
// In this mode the texture mixes the current colour with the ink, as colour * (1 - t) + ink * t: a
// mask value of 0 keeps the plate's colour and 1 gives the ink. It is state of the texture unit,
// not of one texture, so it lasts until textureModulate is called.
void RealGlSink::textureBlend(const std::array<double, 4>& ink) {
    const GLfloat colour[] = {static_cast<GLfloat>(ink[0]), static_cast<GLfloat>(ink[1]),
                              static_cast<GLfloat>(ink[2]), static_cast<GLfloat>(ink[3])};
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colour);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_BLEND);
}
void RealGlSink::textureModulate() { glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE); }
void RealGlSink::polygonsFilled() { glPolygonMode(GL_FRONT_AND_BACK, GL_FILL); }
void RealGlSink::smoothShading() { glShadeModel(GL_SMOOTH); }

void RealGlSink::sphere(double radius, int slices, int stacks) {
    gluSphere(m_sphere, radius, slices, stacks);
}

void RealGlSink::cylinder(double base, double top, double height, int slices, int stacks,
                          bool textureCoords) {
    gluCylinder(textureCoords ? m_tube : m_cone, base, top, height, slices, stacks);
}

// Returns the new name, which the caller must hand to deleteTexture, or 0 for a null picture. It
// needs a current context and leaves no texture bound and the modulate mode set.
uint32_t RealGlSink::makeTexture(const QImage& picture) {
    if (picture.isNull())
        return 0;
    // Texture rows run bottom-up; QImage rows run top-down, each padded to 4 bytes.
    const bool mask = picture.format() == QImage::Format_Grayscale8;
    // Any other format becomes three bytes a pixel, which drops an alpha channel; a grey picture
    // stays at one byte, so it can serve as a mask.
    const QImage rows =
        (mask ? picture : picture.convertToFormat(QImage::Format_RGB888)).mirrored();
    const GLenum format = mask ? GL_LUMINANCE : GL_RGB;
    const GLint internalFormat = mask ? GL_LUMINANCE8 : GL_RGB8;
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // The unpack settings belong to the context, and values left by another upload would shear or
    // shift the picture. An alignment of 4 fits QImage: a row of 5 RGB pixels is 15 bytes, stored
    // as 16.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    // This filter has to be set: GL's default for shrinking uses mipmaps, and a texture with only
    // its first level would then count as incomplete and not be applied.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // The linear filters sample the first level only. A picture already made at the size of
    // its texture (the labels, one per device) is uploaded as that level and nothing else; any
    // other goes through GLU's mipmap builder, whose fit to powers of two it was drawn for.
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (textureSize(rows.size(), maxSize) == rows.size())
        glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, rows.width(), rows.height(), 0, format,
                     GL_UNSIGNED_BYTE, rows.constBits());
    else
        gluBuild2DMipmaps(GL_TEXTURE_2D, internalFormat, rows.width(), rows.height(), format,
                          GL_UNSIGNED_BYTE, rows.constBits());
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

// Accepts the 0 that makeTexture returns for a null picture, so callers need not check for it.
void RealGlSink::deleteTexture(uint32_t name) {
    if (name == 0)
        return;
    const GLuint texture = name;
    glDeleteTextures(1, &texture);
}
