#pragma once

#include <QString>

class CPasswordStore;

// Stores a new password and its hint, and only once both are stored makes the password the
// one the link sends. When a write fails the earlier password is put back, so that the store
// never holds a new password with an old hint, and false is returned: nothing has changed.
bool StoreNewPassword(CPasswordStore& passwords, const QString& password, const QString& hint);
// What the user is told when StoreNewPassword() failed.
QString StoreFailedMessage();
