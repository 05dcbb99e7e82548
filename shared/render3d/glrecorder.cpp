/*
 * Turns drawing calls into lines of text instead of executing them. Each override formats its
 * arguments and hands the line to add, which appends it to the full log and, between newList and
 * endList, also to the open list. Numbers pass through one formatter, so equal geometry gives
 * equal text. The queries then read back the lines and the compile counts.
 */
#include "shared/render3d/glrecorder.h"

#include <cmath>

namespace {

QString numbers(std::initializer_list<double> values) {
    QStringList parts;
    for (double v : values)
        parts << glNumber(v);
    return parts.join(u' ');
}

QString capName(GlCap cap) {
    switch (cap) {
    case GlCap::Lighting:
        return QStringLiteral("lighting");
    case GlCap::Texture2D:
        return QStringLiteral("texture");
    case GlCap::Blend:
        return QStringLiteral("blend");
    case GlCap::DepthTest:
        return QStringLiteral("depth");
    }
    // Reached only by a value that is none of the enumerators.
    return {};
}

QString primName(GlPrim prim) {
    switch (prim) {
    case GlPrim::Quads:
        return QStringLiteral("quads");
    case GlPrim::QuadStrip:
        return QStringLiteral("quadstrip");
    case GlPrim::Lines:
        return QStringLiteral("lines");
    case GlPrim::LineLoop:
        return QStringLiteral("lineloop");
    case GlPrim::Polygon:
        return QStringLiteral("polygon");
    }
    return {};
}

} // namespace

QString glNumber(double value) {
    // One third becomes 0.3333, and rounding keeps tiny arithmetic differences out of the text.
    double rounded = std::round(value * 10000.0) / 10000.0;
    // A value such as -0.00001 rounds to negative zero, which compares equal to 0.0 and is
    // replaced by the positive one.
    if (rounded == 0.0)
        rounded = 0.0; // no "-0"
    return QString::number(rounded, 'g', 10);
}

void GlRecorder::add(const QString& call) {
    m_calls << call;
    if (m_compiling)
        m_lists[m_open] << call;
}

void GlRecorder::newList(uint32_t name) {
    // Logged before compiling is switched on, so a list does not contain its own newList line.
    add(QStringLiteral("newList %1").arg(name));
    m_open = name;
    m_compiling = true;
    // A list compiled again replaces its old content, while the count below goes on rising. The
    // access also creates the entry for a list that stays empty.
    m_lists[name].clear();
    ++m_compilations[name];
}

void GlRecorder::endList() {
    // Switched off first, so the endList line goes to the log but not into the list.
    m_compiling = false;
    add(QStringLiteral("endList"));
}

// Only the call is noted. The lines of the called list are not copied in, so list() shows nested
// lists by name.
void GlRecorder::callList(uint32_t name) { add(QStringLiteral("callList %1").arg(name)); }
void GlRecorder::loadIdentity() { add(QStringLiteral("loadIdentity")); }
void GlRecorder::translate(double x, double y, double z) {
    add(QStringLiteral("translate ") + numbers({x, y, z}));
}
void GlRecorder::rotate(double degrees, double x, double y, double z) {
    add(QStringLiteral("rotate ") + numbers({degrees, x, y, z}));
}
void GlRecorder::scale(double x, double y, double z) {
    add(QStringLiteral("scale ") + numbers({x, y, z}));
}
void GlRecorder::pushMatrix() { add(QStringLiteral("push")); }
void GlRecorder::popMatrix() { add(QStringLiteral("pop")); }
void GlRecorder::color(double r, double g, double b, double a) {
    add(QStringLiteral("color ") + numbers({r, g, b, a}));
}
void GlRecorder::normal(double x, double y, double z) {
    add(QStringLiteral("normal ") + numbers({x, y, z}));
}
void GlRecorder::texCoord(double s, double t) {
    add(QStringLiteral("texCoord ") + numbers({s, t}));
}
void GlRecorder::vertex(double x, double y, double z) {
    add(QStringLiteral("vertex ") + numbers({x, y, z}));
}
void GlRecorder::begin(GlPrim primitive) { add(QStringLiteral("begin ") + primName(primitive)); }
void GlRecorder::end() { add(QStringLiteral("end")); }
void GlRecorder::enable(GlCap cap) { add(QStringLiteral("enable ") + capName(cap)); }
void GlRecorder::disable(GlCap cap) { add(QStringLiteral("disable ") + capName(cap)); }
void GlRecorder::bindTexture(uint32_t name) { add(QStringLiteral("bindTexture %1").arg(name)); }
void GlRecorder::textureBlend(const std::array<double, 4>& ink) {
    add(QStringLiteral("textureBlend ") + numbers({ink[0], ink[1], ink[2], ink[3]}));
}
void GlRecorder::textureModulate() { add(QStringLiteral("textureModulate")); }
void GlRecorder::polygonsFilled() { add(QStringLiteral("polygonsFilled")); }
void GlRecorder::smoothShading() { add(QStringLiteral("smoothShading")); }
void GlRecorder::sphere(double radius, int slices, int stacks) {
    add(QStringLiteral("sphere ") + numbers({radius, double(slices), double(stacks)}));
}
void GlRecorder::cylinder(double base, double top, double height, int slices, int stacks,
                          bool textureCoords) {
    // The flag is written as a sixth number, 1 with texture coordinates and 0 without, so the two
    // kinds of cylinder differ in the text.
    add(QStringLiteral("cylinder ") +
        numbers({base, top, height, double(slices), double(stacks), textureCoords ? 1.0 : 0.0}));
}

uint32_t GlRecorder::makeTexture(const QImage& picture) {
    // A null picture uses up no name and leaves no line. Names start at 1, which keeps 0 free to
    // mean failure.
    if (picture.isNull())
        return 0;
    const uint32_t name = m_nextTexture++;
    add(QStringLiteral("makeTexture %1 %2x%3")
            .arg(name)
            .arg(picture.width())
            .arg(picture.height()));
    return name;
}

void GlRecorder::deleteTexture(uint32_t name) {
    if (name != 0)
        add(QStringLiteral("deleteTexture %1").arg(name));
}

QStringList GlRecorder::list(uint32_t name) const {
    // Looked up with find, since indexing would add an entry and is not possible in a const
    // method.
    const auto it = m_lists.find(name);
    return it == m_lists.end() ? QStringList() : it->second;
}

int GlRecorder::compilations(uint32_t name) const {
    const auto it = m_compilations.find(name);
    return it == m_compilations.end() ? 0 : it->second;
}

void GlRecorder::clear() {
    // The shared shapes went with the lists; without this, sharedShapesFor would still report them
    // as compiled. Texture names are not reset, so later textures go on counting after the earlier
    // ones.
    forgetSharedShapes();
    m_calls.clear();
    m_lists.clear();
    m_compilations.clear();
}
