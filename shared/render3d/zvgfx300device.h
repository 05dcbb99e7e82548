#pragma once

#include "shared/model/gfxdata.h"
#include "shared/model/zvbasic.h"
#include "shared/model/zvcc.h"
#include "shared/model/zvdevice.h"
#include "shared/model/zvstatus.h"
#include "shared/render3d/devafter.h"
#include "shared/render3d/gfxvector.h"
#include "shared/render3d/glsink.h"
#include "shared/render3d/listnames.h"
#include "shared/render3d/pickbox.h"

#include <QString>

#include <array>
#include <cstdint>

// The 3D model of one plant device: its records, a cache of its two status records, and the
// display lists that draw it. Every call that compiles lists needs the view's context current,
// which the sink stands for. The label textures it made itself are its own: they go with it (and
// when the caller replaces them), so the sink and its context must outlive the device.
class TZVGfx300Device : public TZVBasic {
  public:
    explicit TZVGfx300Device(GlSink& gl);
    ~TZVGfx300Device();
    TZVGfx300Device(const TZVGfx300Device&) = delete;
    TZVGfx300Device& operator=(const TZVGfx300Device&) = delete;

    // Index outside 0..31 writes slot 0. Slot 31 also tells whether a floor picture is there.
    void SetTexture(int index, uint32_t texture, bool floorFlag);
    // Takes the records, places a device without a stored position at the next spot of the
    // counter's row, makes the label picture and compiles every list, the shared shapes only
    // when this context does not hold them yet. Always 1. The striped label of a selected
    // device is made when the device is first selected: most devices never are.
    int Init(const zvdevice& device, const zvZone& zone, const gfxdata& gfx, uint16_t& counter);

    // Re-reads the status files; the change flags of statuschange.h, 0 on a failed read.
    uint32_t refresh();

    void setgfx(const gfxdata& gfx);
    void setusefloorpic(bool use);
    void setselected(bool selected);
    bool getselected() const;
    void seteditmode(bool on);
    void setlastwp(uint8_t waypoint);
    void setdevafter(uint16_t id, uint8_t output);
    uint16_t getdevafter() const;
    void setluft(uint8_t air);
    uint8_t getluft() const { return m_status2.airstate; }
    uint8_t gettyp() const { return m_device.typ; }
    uint8_t getfahrroutine() const { return m_zone.fahrroutine; }
    dVektorTAG getpos() const { return m_position; }
    zvdevice readdev() const { return m_device; }
    zvstatus getstatus() const { return m_status; }
    zvstatus2 getstatus2() const { return m_status2; }
    uint32_t texture(int index) const { return m_textures[index]; }
    // False for a placeholder on which Init has not run (yet).
    bool initialised() const { return m_initialised; }
    PickBox pickbox() const { return m_pick; }

    void calcclickpos();
    bool click(const dVektorTAG& point) const { return m_pick.contains(point); }
    void makedevlist();
    void makebasics();

  private:
    uint16_t id() const { return m_device.devnr; }
    bool editmode() const { return m_status2.spare2[2] != 0; }
    uint8_t lastwp() const { return m_status2.spare9; }
    QString labelText() const;
    void makeLabelPicture(int labelSlot);
    void releaseOwnLabel(int labelSlot);

    // Drawing steps, each emitting into the list being compiled.
    void objpos();
    void Normale(const dVektorTAG& p1, const dVektorTAG& p2, const dVektorTAG& p3);
    void setstatusfarbe();
    void paintStatusColour(); // grey 0.6, then the status rule
    void deviceColour();
    void calcrohr(const dVektorTAG& step);
    void drawrohr();
    void drawTAG();
    void makegehlist();
    void drawHousingOf(uint8_t typ);
    void drawDefaultHousing();
    void drawfront();
    void drawZoneFront();
    void drawStatusPlate(const dVektorTAG& anchor);
    void drawConsole(const dVektorTAG& anchor, double height);
    void drawDesk(const dVektorTAG& anchor);
    void drawWallFront();
    void drawantrieb();
    void drawrohrschalter();
    void drawtbh();
    bool drawCarrierStep1();
    bool drawCarrierStep2();
    void drawDriveParts();
    void drawBlowerHousing();
    void drawCarrier(const dVektorTAG& at, const GlColour& colour, bool lying);
    void driveColour(uint16_t word, const GlColour& base, double alpha = 1.0);
    void drawSlide(const dVektorTAG& at, const dVektorTAG& size);
    void drawSlides3949();
    void drawType43Parts();

    GlSink& m_gl;
    zvdevice m_device{};
    zvZone m_zone{};
    zvstatus m_status{};
    zvstatus2 m_status2{};
    gfxdata m_gfx{};
    std::array<uint32_t, slot::count> m_textures{};
    // The textures of slots 10 and 11 this device made, 0 where it made none, and the text both
    // show with the plate width they are drawn for: those of the last Init, also for a striped
    // label made later.
    std::array<uint32_t, 2> m_ownLabels{};
    QString m_labelText;
    double m_labelUnits = 1;
    dVektorTAG m_normal;
    dVektorTAG m_position;
    PickBox m_pick;
    SuccessorTable m_successors{};
    bool m_initialised = false;
    bool m_floorPictureAvailable = false;
    bool m_useFloorPicture = false;
    GlColour m_colour{};
};
