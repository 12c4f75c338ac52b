#pragma once

#include <QMutex>
#include <QString>

// The stored password and hint (QSettings "Brindlewood"/"Satchel", values "Password" and
// "Hint", in a file readable by its owner only), and the active password that the link sends.
class CPasswordStore final
{
public:
    static QString GetStoredPassword();
    static bool SetStoredPassword(const QString& password);
    static QString GetStoredHint();
    static bool SetStoredHint(const QString& hint);

    // Safe to call from any thread: a reader always sees an old or a new value, whole.
    QString GetActivePassword() const;
    void SetActivePassword(const QString& password);

private:
    mutable QMutex m_lock;
    QString m_activePassword;
};
