// The catalogue file SKData.xml as a damaged or hostile file may hold it. Invariants: loading
// returns; what was loaded saves and loads again as the same list, and saving that list again
// writes the same file.
#include "FuzzCheck.h"
#include "TempHome.h"
#include "store/FileCatalogue.h"

#include <QFile>
#include <cstdint>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteAll(const QString& path, QByteArrayView bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes.data(), bytes.size()) == bytes.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The HOME is temporary and its Email folder is empty, so only the file gives entries.
    static const CTempHome home;
    static CFileCatalogue loaded(home.Path() + QStringLiteral("/loaded/SKData.xml"));
    static CFileCatalogue saved(home.Path() + QStringLiteral("/saved/SKData.xml"));

    CheckInvariant(WriteAll(loaded.CatalogPath(),
                            QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size))),
                   "the input can be written to a file");
    QStringList queue;
    loaded.LoadQueue(queue);

    CheckInvariant(saved.SaveQueue(queue), "a loaded queue can be saved");
    const QByteArray firstSave = ReadAll(saved.CatalogPath());
    QStringList again;
    saved.LoadQueue(again);
    if (again != queue) {
        for (qsizetype i = 0; i < std::max(queue.size(), again.size()); ++i) {
            if (queue.value(i) != again.value(i)) {
                qWarning("entry %lld: loaded %s, after a save %s", qlonglong(i),
                         queue.value(i).toUtf8().toPercentEncoding().constData(),
                         again.value(i).toUtf8().toPercentEncoding().constData());
                break;
            }
        }
    }
    CheckInvariant(again == queue, "a loaded queue saves and loads as the same list");
    CheckInvariant(saved.SaveQueue(again) && ReadAll(saved.CatalogPath()) == firstSave,
                   "saving the same list writes the same file");
    return 0;
}
