#include "PasswordStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSettings>

namespace {

const QString kPasswordKey = QStringLiteral("Password");
const QString kHintKey = QStringLiteral("Hint");
constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;
#ifdef Q_OS_WIN
// The per-user registry key is private to its user already.
constexpr bool kSettingsInFile = false;
#else
constexpr bool kSettingsInFile = true;
#endif

QString ReadValue(const QString& key)
{
    const QSettings settings(QStringLiteral("Brindlewood"), QStringLiteral("Satchel"));
    return settings.value(key).toString();
}

// The file holds a password in plain text: it is made before the first value goes in, and
// with owner-only access, so that there is no moment at which others can read it. Later
// rewrites keep the permissions of the file they replace.
void PreparePrivateFile(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.exists() && file.open(QIODevice::WriteOnly, kOwnerOnly))
        file.close();
    QFile::setPermissions(path, kOwnerOnly);
}

bool WriteValue(const QString& key, const QString& value)
{
    QSettings settings(QStringLiteral("Brindlewood"), QStringLiteral("Satchel"));
    if (kSettingsInFile)
        PreparePrivateFile(settings.fileName());
    settings.setValue(key, value);
    settings.sync();
    if (kSettingsInFile && !QFile::setPermissions(settings.fileName(), kOwnerOnly))
        return false;
    return settings.status() == QSettings::NoError;
}

} // namespace

QString CPasswordStore::GetStoredPassword()
{
    return ReadValue(kPasswordKey);
}

bool CPasswordStore::SetStoredPassword(const QString& password)
{
    return WriteValue(kPasswordKey, password);
}

QString CPasswordStore::GetStoredHint()
{
    return ReadValue(kHintKey);
}

bool CPasswordStore::SetStoredHint(const QString& hint)
{
    return WriteValue(kHintKey, hint);
}

QString CPasswordStore::GetActivePassword() const
{
    QMutexLocker locker(&m_lock);
    return m_activePassword;
}

void CPasswordStore::SetActivePassword(const QString& password)
{
    QMutexLocker locker(&m_lock);
    m_activePassword = password;
}
