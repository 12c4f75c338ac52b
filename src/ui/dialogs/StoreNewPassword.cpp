/*
 * Writes a new password, then its hint, through the store's static setters. If the hint write
 * fails, the password is rolled back, and only after both writes succeed is the active password
 * updated.
 */
#include "StoreNewPassword.h"

#include "store/PasswordStore.h"

bool StoreNewPassword(CPasswordStore& passwords, const QString& password, const QString& hint)
{
    // The earlier password is read before the write, so that it can be put back.
    const QString earlier = CPasswordStore::GetStoredPassword();
    if (!CPasswordStore::SetStoredPassword(password))
        return false;
    if (!CPasswordStore::SetStoredHint(hint)) {
        // The earlier password is put back, and false is still returned.
        CPasswordStore::SetStoredPassword(earlier);
        return false;
    }
    passwords.SetActivePassword(password);
    return true;
}

QString StoreFailedMessage()
{
    return QStringLiteral("The password could not be saved, so it is unchanged. Check that the "
                          "settings folder can be written to and that the disk is not full.");
}
