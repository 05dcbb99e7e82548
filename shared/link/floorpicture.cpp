#include "shared/link/floorpicture.h"

#include "platform/zvpath.h"
#include "shared/link/linkrecordslog.h"

#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

namespace {

// Floor pictures are bitmaps whatever their content claims; nothing else is decoded.
const QByteArray pictureFormat = QByteArrayLiteral("bmp");

} // namespace

FloorPictures::FloorPictures(const QString& dbdir) : m_dbdir(dbdir) {}

QString FloorPictures::path(uint8_t n) const { return zvpath::join(m_dbdir, floorPictureName(n)); }

bool FloorPictures::loadfloorpic(QImage& picture, uint8_t n) const {
    QImageReader reader(path(n), pictureFormat);
    QImage loaded;
    if (!reader.read(&loaded))
        return false;
    picture = loaded;
    return true;
}

bool FloorPictures::savefloorpic(const QImage& picture, uint8_t n) const {
    QSaveFile file(path(n));
    QImageWriter writer(&file, pictureFormat);
    // A failure of the last buffered write shows only in the flush; commit would not notice it.
    if (file.open(QIODevice::WriteOnly) && writer.write(picture) && file.flush() && file.commit())
        return true;
    qCWarning(lcLinkRecords).noquote()
        << QStringLiteral("%1: floor picture not saved: %2")
               .arg(file.fileName(), writer.error() != QImageWriter::UnknownError
                                         ? writer.errorString()
                                         : file.errorString());
    return false;
}
