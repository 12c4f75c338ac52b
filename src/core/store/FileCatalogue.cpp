#include "FileCatalogue.h"

#include "DataFolder.h"
#include "XmlDocumentWrapper.h"
#include "XmlNodeWrapper.h"
#include "store/FileCategory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QStringTokenizer>
#include <array>

namespace {

const QString kEntryName = QStringLiteral("FileName");

bool IsMailFile(const QString& fileName)
{
    return FileExtension(fileName).compare(u"mail", Qt::CaseInsensitive) == 0;
}

// XML 1.0 cannot hold some characters at all, not even escaped (control characters, lone
// surrogates, U+FFFE and U+FFFF). A path holding one would make the whole file unreadable, so
// such a path is left out of the file instead.
bool CanStoreInXml(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            ++i;
            continue;
        }
        const bool allowed = c == 0x9 || c == 0xA || c == 0xD ||
                             (c >= 0x20 && !QChar::isSurrogate(c) && c != 0xFFFE && c != 0xFFFF);
        if (!allowed)
            return false;
    }
    return true;
}

} // namespace

CFileCatalogue::CFileCatalogue() : CFileCatalogue(GetDataFolder() + QStringLiteral("SKData.xml")) {}

CFileCatalogue::CFileCatalogue(const QString& catalogPath)
    : m_catalogPath(catalogPath), m_categories(FileCategory::kCount)
{
    // An existing folder is the normal case; a folder that cannot be made shows up later as
    // a queue that cannot be saved.
    QDir().mkpath(QFileInfo(m_catalogPath).absolutePath());
}

void CFileCatalogue::LoadQueue(QStringList& queue)
{
    QStringList mailFiles;
    ListMailFiles(mailFiles);
    queue += mailFiles;
    QStringList listed;
    listed.reserve(mailFiles.size());
    for (const QString& path : std::as_const(mailFiles))
        listed.append(QDir::cleanPath(path));

    CXmlDocumentWrapper document;
    if (!document.Load(m_catalogPath))
        return;
    const CXmlNodeWrapper root(document.AsNode());
    if (root.GetNodeType() != u"element")
        return;
    const int count = root.NumNodes();
    for (int i = 0; i < count; ++i) {
        const CXmlNodeWrapper child(root.GetNode(i));
        // Only elements carry entries: text between them is layout, comments are comments.
        if (child.GetNodeType() != u"element")
            continue;
        const QString entry = child.GetText();
        // No path is blank; an empty element is a leftover, not an entry.
        if (entry.trimmed().isEmpty())
            continue;
        // A message that was still queued at the last exit is listed from the Email folder
        // already; the file names it a second time.
        if (listed.contains(QDir::cleanPath(entry)))
            continue;
        queue.append(entry);
    }
}

bool CFileCatalogue::SaveQueue(const QStringList& queue)
{
    CXmlDocumentWrapper document;
    if (!document.LoadXML(QStringLiteral("<XML></XML>")))
        return false;
    CXmlNodeWrapper root(document.AsNode());
    for (const QString& entry : queue) {
        if (!CanStoreInXml(entry))
            continue;
        CXmlNodeWrapper element(root.AppendNode(kEntryName));
        element.SetText(entry);
    }
    return document.Save(m_catalogPath);
}

void CFileCatalogue::ListMailFiles(QStringList& names) const
{
    const QDir folder(GetEmailFolder());
    // Sorted by name so that messages come back in the same order on every run.
    const QFileInfoList entries =
        folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (IsMailFile(entry.fileName()))
            names.append(folder.filePath(entry.fileName()));
    }
}

void CFileCatalogue::DeleteMailFiles(const QStringList& keep)
{
    QStringList kept;
    kept.reserve(keep.size());
    for (const QString& path : keep)
        kept.append(QDir::cleanPath(path));

    QStringList mailFiles;
    ListMailFiles(mailFiles);
    for (const QString& path : std::as_const(mailFiles)) {
        if (!kept.contains(QDir::cleanPath(path)))
            QFile::remove(path);
    }
}

void CFileCatalogue::FillFromDeviceList(const QStringList& devicePaths)
{
    std::array<QString, FileCategory::kCount> words;
    for (int index = 0; index < FileCategory::kCount; ++index)
        words[size_t(index)] = FileCategory::CategoryWord(index);
    // Filled outside the lock: readers see the old listing until the new one is whole.
    QList<QStringList> filled(FileCategory::kCount);
    for (const QString& path : devicePaths) {
        // Empty tokens are skipped, as a tokenizer does: a leading "/" or a doubled one
        // separates nothing.
        QStringView tokens[2];
        int found = 0;
        for (const QStringView token : QStringView(path).tokenize(u'/', Qt::SkipEmptyParts)) {
            tokens[found] = token;
            if (++found == 2)
                break;
        }
        if (found == 0)
            continue;
        for (int index = 0; index < FileCategory::kCount; ++index) {
            if (tokens[0] == words[size_t(index)]) {
                // Only the top level is listed: Folders/Trip/a.jpg stands for the folder Trip.
                filled[index].append(tokens[1].toString());
                break;
            }
        }
    }
    QMutexLocker locker(&m_lock);
    m_categories.swap(filled);
}

QList<QStringList> CFileCatalogue::Categories() const
{
    QMutexLocker locker(&m_lock);
    return m_categories;
}

void CFileCatalogue::ReplaceCategories(QList<QStringList> categories)
{
    if (categories.size() != FileCategory::kCount)
        return;
    QMutexLocker locker(&m_lock);
    m_categories.swap(categories);
    // The old lists go after the lock, not under it.
    locker.unlock();
}

void CFileCatalogue::ClearCategories()
{
    QMutexLocker locker(&m_lock);
    for (QStringList& category : m_categories)
        category.clear();
}

int CFileCatalogue::SetCategoryEntries(const QStringList& names, int category)
{
    QMutexLocker locker(&m_lock);
    if (category < 0 || category >= m_categories.size())
        return FileCategory::kCount;
    m_categories[category] = names;
    return int(names.size());
}

void CFileCatalogue::GetCategoryEntries(QStringList& names, int category) const
{
    QMutexLocker locker(&m_lock);
    if (category < 0 || category >= m_categories.size())
        return;
    names += m_categories.at(category);
}

int CFileCatalogue::CountInCategory(int category) const
{
    QMutexLocker locker(&m_lock);
    if (category < 0 || category >= m_categories.size())
        return FileCategory::kCount;
    return int(m_categories.at(category).size());
}

bool CFileCatalogue::RemoveEntry(int category, const QString& name)
{
    QMutexLocker locker(&m_lock);
    if (category < 0 || category >= m_categories.size())
        return false;
    return m_categories[category].removeOne(name);
}
