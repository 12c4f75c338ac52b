#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>

// The device's last listing, split into the seven categories (memory only), and the
// persisted desktop queue (SKData.xml in the data folder).
//
// The category operations may be called from any thread: one lock guards all seven lists.
class CFileCatalogue final
{
public:
    // Creates the data folder; the catalogue file is <data folder>/SKData.xml.
    CFileCatalogue();
    // For tests and tools: a catalogue file at another path (its folder is created).
    explicit CFileCatalogue(const QString& catalogPath);
    Q_DISABLE_COPY_MOVE(CFileCatalogue)

    QString CatalogPath() const { return m_catalogPath; }

    // Desktop side.
    // Appends the queued .mail files of the Email folder (full paths), then the entries of the
    // catalogue file, in file order. A missing or malformed file adds nothing.
    void LoadQueue(QStringList& queue);
    // Replaces the catalogue file atomically: either the old or the new file is there, whole.
    // Returns false when nothing could be written (the old file is left as it was).
    bool SaveQueue(const QStringList& queue);
    // Full paths of the *.mail files in the Email folder.
    void ListMailFiles(QStringList& names) const;
    // Deletes the *.mail files of the Email folder that are not in keep (full paths).
    void DeleteMailFiles(const QStringList& keep = {});

    // Device side.
    void FillFromDeviceList(const QStringList& devicePaths);
    // The seven lists as they are now (shared with the catalogue, not copied).
    QList<QStringList> Categories() const;
    // Replaces all seven lists at once: readers see the old listing or the new one, whole. A
    // list of any other length changes nothing.
    void ReplaceCategories(QList<QStringList> categories);
    void ClearCategories();
    // Replaces one category's entries; returns the list's length, or 7 for an index out of range.
    int SetCategoryEntries(const QStringList& names, int category);
    void GetCategoryEntries(QStringList& names, int category) const;
    // Number of entries in a category; 7 for an index out of range.
    int CountInCategory(int category) const;
    // Removes the first entry equal to name from the category; false when there was none.
    bool RemoveEntry(int category, const QString& name);

private:
    QString m_catalogPath;
    mutable QMutex m_lock; // guards m_categories
    QList<QStringList> m_categories;
};
