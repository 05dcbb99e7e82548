#pragma once

#include "apps/main/scannerlog.h"
#include "shared/link/properties.h"
#include "shared/model/canmsg20.h"
#include "shared/model/progdisplay.h"

#include <functional>
#include <vector>

class ProgDisplayFile;

// The mirror of the station displays, kept by the second scanner thread: one image per serial
// port (all zones of a port share the image of the port's highest zone, zones without a port on
// this PC image 0), changed by the display telegrams of a station being programmed and written
// whole to the display image file after each change, for the programming handset to show.
class DisplayMirror {
  public:
    // settings: the scanner's copy of the settings, which must outlive the object. beep: what
    // the beep telegram asks for; may be empty.
    DisplayMirror(ProgDisplayFile& file, const properties& settings, std::function<void()> beep);

    // One telegram. False when its command is no display command; the scanner then passes its
    // telegrams over for the rest of its run.
    bool HandleDisplayMessage(const canmsg20& telegram);

    // The image of a zone as this mirror holds it.
    const progdisplay& image(uint8_t zone) const { return m_images[zone]; }
    uint64_t lostwrites() const { return m_lost.total(); }

  private:
    void writeText(progdisplay& image, uint8_t zone, const canmsg20& t);
    void clearRange(progdisplay& image, uint8_t from, uint8_t to);
    void clearAll(progdisplay& image, uint8_t zone);
    void symbols(progdisplay& image, uint8_t bits);
    void write(const progdisplay& image);

    ProgDisplayFile& m_file;
    const properties& m_settings;
    std::function<void()> m_beep;
    std::vector<progdisplay> m_images;
    LossCount m_lost{"Display images"};
};
