#pragma once

#include "apps/view3d/devicetable.h"
#include "apps/view3d/scenetextures.h"

#include <functional>
#include <vector>

class TZVFE;

// Loads the system setup into the device table: a renderer object per zone head and device,
// each with the texture slots and its 3D record, buildings with their floor picture, and every
// device hung on its predecessor's output. requestInfo is called for every device read.
class SceneLoader {
  public:
    SceneLoader(TZVFE& link, GlSink& gl, DeviceTable& table, TextureSlots& textures,
                std::function<void(uint16_t)> requestInfo);

    // False when the setup file could not be loaded (the table stays as it is).
    bool LoadDevices(bool floorBMP, uint16_t& counter);

  private:
    void loadZone(const QString& section, uint16_t& counter);
    void loadDevice(const QString& section, bool floorBMP, uint16_t& counter);
    void setTextures(TZVGfx300Device& d, bool floorFlag);

    struct Link {
        uint16_t before;
        uint16_t id;
        uint8_t dir;
    };

    TZVFE& m_link;
    GlSink& m_gl;
    DeviceTable& m_table;
    TextureSlots& m_textures;
    std::function<void(uint16_t)> m_requestInfo;
    QString m_dbdir;
    std::vector<Link> m_links;
};

// devbefore 0 and 255 name no predecessor; 254 is the zone head.
bool hasPredecessor(uint8_t devbefore);
