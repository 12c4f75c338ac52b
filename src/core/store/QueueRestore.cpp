#include "QueueRestore.h"

#include "FileCatalogue.h"
#include "TransferQueue.h"

#include <QDir>
#include <QFileInfo>

int RestoreQueue(CFileCatalogue& catalogue, CTransferQueue& queue)
{
    QStringList saved;
    catalogue.LoadQueue(saved);
    int added = 0;
    for (const QString& path : std::as_const(saved)) {
        // The queue only ever holds full paths; a relative one would be resolved against
        // whatever the current folder happens to be.
        if (QDir::isAbsolutePath(path) && QFileInfo::exists(path) && queue.Add(path))
            ++added;
    }
    return added;
}
