#include "DownloadLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

const QString kKey = QStringLiteral("DownloadFolder");

QSettings Settings()
{
    return QSettings(QStringLiteral("Brindlewood"), QStringLiteral("Satchel"));
}

} // namespace

QString DownloadLocation::Start()
{
    const QString last = Settings().value(kKey).toString();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

bool DownloadLocation::Remember(const QString& folder)
{
    QSettings settings = Settings();
#ifndef Q_OS_WIN
    // The same file holds the password: when it does not exist yet it is made readable by its
    // owner only before anything goes in, as the password store makes it; rewrites keep that.
    const QString path = settings.fileName();
    if (!QFile::exists(path)) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly, QFile::ReadOwner | QFile::WriteOwner))
            file.close();
    }
#endif
    settings.setValue(kKey, folder);
    settings.sync();
    return settings.status() == QSettings::NoError;
}
