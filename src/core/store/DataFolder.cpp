#include "DataFolder.h"

#include <QDir>
#include <QStandardPaths>

namespace {

QString DocumentsFolder()
{
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Without a documents folder the files still need a per-user home; the home folder is the
    // one place every user has.
    if (documents.isEmpty())
        documents = QDir::homePath();
    documents = QDir::cleanPath(documents);
    // Only the file-system root keeps its separator after cleaning; drop it so that the
    // folders below never start with "//".
    if (documents.endsWith(u'/'))
        documents.chop(1);
    return documents;
}

} // namespace

QString GetDataFolder()
{
    return DocumentsFolder() + QStringLiteral("/Brindlewood/Satchel/");
}

QString GetEmailFolder()
{
    return DocumentsFolder() + QStringLiteral("/Brindlewood/Satchel/Email");
}
