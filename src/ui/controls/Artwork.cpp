/*
 * Renders the program's SVG pictures to pixmaps and icons, caching each rendering. FileOf turns an
 * id into a resource file stem, and an empty stem marks an unknown id for every method. Pixmap
 * fills in the natural size and a usable pixel ratio, looks in its cache, and only on a miss
 * registers the resources and renders the vector.
 */
#include "Artwork.h"

#include <QHash>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

namespace {

QString FileOf(int id)
{
    switch (id) {
    case CArtwork::Program:
        return QStringLiteral("129-program");
    case CArtwork::Remove:
        return QStringLiteral("136-remove");
    case CArtwork::Download:
        return QStringLiteral("137-download");
    case CArtwork::ShowInFolder:
        return QStringLiteral("138-show-in-folder");
    case CArtwork::AddButton:
        return QStringLiteral("147-add");
    case CArtwork::EmailButton:
        return QStringLiteral("148-email-button");
    case CArtwork::Documents:
        return QStringLiteral("149-documents");
    case CArtwork::Email:
        return QStringLiteral("150-email");
    case CArtwork::Folders:
        return QStringLiteral("151-folders");
    case CArtwork::Music:
        return QStringLiteral("152-music");
    case CArtwork::Others:
        return QStringLiteral("153-others");
    case CArtwork::Images:
        return QStringLiteral("154-images");
    case CArtwork::Video:
        return QStringLiteral("155-video");
    case CArtwork::EmptyQueue:
        return QStringLiteral("156-empty-queue");
    default:
        return {};
    }
}

} // namespace

// Outside any namespace, as the resource macro requires. The artwork lives in a static
// library, whose resources are registered by hand.
static void InitResources()
{
    // The initialiser of a function-local static runs once, so the resources are registered on the
    // first render only.
    static const bool done = [] {
        Q_INIT_RESOURCE(controls);
        return true;
    }();
    Q_UNUSED(done);
}

QSize CArtwork::NaturalSize(int id)
{
    if (FileOf(id).isEmpty())
        return {};
    // Sizes are in device-independent pixels; every other known picture is a 16 by 16 square.
    if (id == EmailButton)
        return {16, 11};
    if (id == EmptyQueue)
        return {263, 180};
    return {16, 16};
}

QPixmap CArtwork::Pixmap(int id, qreal dpr, QSize size)
{
    const QString file = FileOf(id);
    if (file.isEmpty())
        return {};
    if (size.isEmpty())
        size = NaturalSize(id);
    if (dpr <= 0)
        dpr = 1.0;

    static QHash<quint64, QPixmap> cache;
    // Key fields from high to low: id, then width and height masked to 16 bits each, then the
    // ratio in hundredths; AddButton at 16 x 16 and ratio 2 packs 147, 16, 16 and 200.
    const quint64 key = quint64(id) << 48 | quint64(size.width() & 0xffff) << 32 |
                        quint64(size.height() & 0xffff) << 16 | quint64(qRound(dpr * 100));
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;

    InitResources();
    // Rendered from the vector at the device's own resolution rather than scaled from a
    // bitmap, so that 1-pixel lines stay 1 device pixel wide at any density.
    QSvgRenderer renderer(QStringLiteral(":/controls/artwork/%1.svg").arg(file));
    // The bitmap is sized in device pixels: 16 x 16 at ratio 1.5 becomes 24 x 24, and
    // setDevicePixelRatio below makes it draw at 16 x 16 again.
    QImage image(qRound(size.width() * dpr), qRound(size.height() * dpr),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        renderer.render(&painter, QRectF(0, 0, image.width(), image.height()));
    }
    image.setDevicePixelRatio(dpr);
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    cache.insert(key, pixmap);
    return pixmap;
}

QIcon CArtwork::Icon(int id)
{
    QIcon icon;
    // An unknown id gives null pixmaps, which are skipped, so the icon stays null.
    for (const qreal dpr : {1.0, 2.0}) {
        const QPixmap pixmap = Pixmap(id, dpr);
        if (!pixmap.isNull())
            icon.addPixmap(pixmap);
    }
    return icon;
}

int CArtwork::CategoryPicture(int category)
{
    static constexpr int pictures[] = {Documents, Video, Music, Images, Email, Others, Folders};
    // Category 2, for example, gives Music; negative or larger indices give None.
    return category >= 0 && category < 7 ? pictures[category] : None;
}
