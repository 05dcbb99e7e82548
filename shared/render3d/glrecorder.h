#pragma once

#include "shared/render3d/glsink.h"

#include <QString>
#include <QStringList>

#include <map>

// Keeps every call as one line of text ("translate 0.5 1 1"), numbers rounded to four
// decimals, and files the calls made between newList and endList under the list's name.
class GlRecorder : public GlSink {
  public:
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

    // The calls inside the last compilation of a list (without newList and endList); empty when
    // it was never compiled.
    QStringList list(uint32_t name) const;
    // How often a list was compiled.
    int compilations(uint32_t name) const;
    // Every call, in order, lists or not.
    const QStringList& calls() const { return m_calls; }
    // Forgets every call and list, as a fresh context would.
    void clear();

  private:
    void add(const QString& call);

    QStringList m_calls;
    std::map<uint32_t, QStringList> m_lists;
    std::map<uint32_t, int> m_compilations;
    uint32_t m_open = 0;
    bool m_compiling = false;
    uint32_t m_nextTexture = 1;
};

// One number as the recorder writes it.
QString glNumber(double value);
