#pragma once

#include <QImage>
#include <QString>

#include <cstdint>

// The floor plan of a building, shown under the 3D scene; n is the low byte of its device id.
inline QString floorPictureName(uint8_t n) { return QStringLiteral("floorpic%1.bmp").arg(n); }

// The floor pictures of the shared data folder: Windows bitmaps, opened and closed on each call.
class FloorPictures {
  public:
    explicit FloorPictures(const QString& dbdir);

    QString path(uint8_t n) const;

    // False when floor picture n is missing or no readable bitmap; picture changes only on true.
    bool loadfloorpic(QImage& picture, uint8_t n) const;
    // Writes picture as floor picture n beside the old one and renames it over it, so that a
    // failure leaves the old picture whole. False on a failure, which is also reported in the log
    // category "zelva.link.records".
    bool savefloorpic(const QImage& picture, uint8_t n) const;

  private:
    const QString m_dbdir;
};
