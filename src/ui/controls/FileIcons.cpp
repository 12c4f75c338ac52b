/*
 * Maps a file name to a desktop icon by its type, found from the extension alone, through static
 * caches. One cache maps the extension to a MIME type name, and others map the type to the icon,
 * or to a 16 x 16 pixmap per pixel ratio. Folders skip the lookup and share one type key. The icon
 * comes from the theme's specific icon name, then its generic one, then the platform's plain file
 * or folder icon.
 */
#include "FileIcons.h"

#include <QFileIconProvider>
#include <QHash>
#include <QMimeDatabase>

namespace {

QString TypeKey(const QString& fileName, bool isFolder)
{
    if (isFolder)
        return QStringLiteral("inode/directory");
    // By extension only: the name may be a device item, and reading content would touch disk
    // on every new row. Remembered per extension, since rows are painted again and again.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A suffix exists only when the last dot comes after the first character of the last path
    // part. "dir/a.TXT" gives ".txt", while ".hidden" and "a.b/c" give none.
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    const QString suffix = dot > slash + 1 ? fileName.mid(dot).toLower() : QString();
    static QHash<QString, QString> types;
    auto it = types.find(suffix);
    if (it == types.end()) {
        static const QMimeDatabase mimes;
        // A made-up name carrying the suffix is matched by extension only, so no file is ever
        // opened.
        const QString sample =
            suffix.isEmpty() ? QStringLiteral("file") : QStringLiteral("file") + suffix;
        it = types.insert(suffix,
                          mimes.mimeTypeForFile(sample, QMimeDatabase::MatchExtension).name());
    }
    return *it;
}

QIcon LookUp(const QString& type, bool isFolder)
{
    static const QMimeDatabase mimes;
    const QMimeType mime = mimes.mimeTypeForName(type);
    QIcon icon = QIcon::fromTheme(isFolder ? QStringLiteral("folder") : mime.iconName());
    if (icon.isNull() && !isFolder)
        icon = QIcon::fromTheme(mime.genericIconName());
    if (icon.isNull()) {
        static const QFileIconProvider provider;
        icon = provider.icon(isFolder ? QAbstractFileIconProvider::Folder
                                      : QAbstractFileIconProvider::File);
    }
    return icon;
}

} // namespace

QIcon CFileIcons::IconFor(const QString& fileName, bool isFolder)
{
    static QHash<QString, QIcon> cache;
    const QString type = TypeKey(fileName, isFolder);
    auto it = cache.find(type);
    if (it == cache.end())
        it = cache.insert(type, LookUp(type, isFolder));
    return *it;
}

QPixmap CFileIcons::SmallPixmap(const QString& fileName, bool isFolder, qreal dpr)
{
    static QHash<QString, QPixmap> cache;
    // Keyed by type and ratio, such as "text/plain@2", because each ratio needs its own pixmap.
    const QString key = TypeKey(fileName, isFolder) + QLatin1Char('@') + QString::number(dpr);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, IconFor(fileName, isFolder).pixmap(QSize(16, 16), dpr));
    return *it;
}
