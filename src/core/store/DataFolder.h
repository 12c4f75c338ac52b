#pragma once

#include <QString>

// The per-user data folder under the documents folder, asked afresh on every call.
// <documents>/Brindlewood/Satchel/ (ends with exactly one separator)
QString GetDataFolder();
// <documents>/Brindlewood/Satchel/Email (no trailing separator)
QString GetEmailFolder();
