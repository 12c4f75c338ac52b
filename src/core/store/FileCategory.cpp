/*
 * Picks the device folder a desktop file goes to: CategoryPrefix takes the extension from
 * FileExtension, tries the kLists tables in order, ignoring case, and turns the chosen index into
 * a folder prefix through CategoryFolder and the CDeviceCategory words.
 */
#include "FileCategory.h"

#include "store/DeviceCategory.h"

#include <initializer_list>

namespace {

struct ExtensionList
{
    FileCategory::Index category;
    std::initializer_list<const char*> extensions;
};

// Checked in this order; the first list that holds the extension wins.
const ExtensionList kLists[] = {
    {FileCategory::kDocuments,
     {"txt", "doc", "xml", "docx", "pptx", "xlsx", "rtf", "dot", "dotx", "htm", "html", "ppt",
      "xls", "pps", "pdf", "csv", "h", "mm", "cpp"}},
    {FileCategory::kVideo, {"mp4", "m4v", "mov", "3gp", "3g2", "m2v"}},
    {FileCategory::kMusic, {"mp3", "aiff", "wav", "caf", "aac", "m4a", "m4p"}},
    {FileCategory::kImages, {"jpg", "jpeg", "bmp", "png", "svg", "gif", "tif", "tiff", "jpe"}},
    {FileCategory::kEmail, {"mail"}},
};

} // namespace

namespace FileCategory {

QString CategoryWord(int index)
{
    const auto category = CDeviceCategory::FromIndex(index);
    return category ? category->Word() : QString();
}

} // namespace FileCategory

QString FileExtension(const QString& fileName)
{
    // Scans back from the last character and stops at a dot or separator: "x.TXT" stops at 1 and
    // gives "TXT"; "a.b/c" stops at the "/" and gives nothing.
    qsizetype i = fileName.size() - 1;
    while (i > 0 && fileName.at(i) != u'.' && fileName.at(i) != u'\\' && fileName.at(i) != u'/')
        --i;
    if (i <= 0 || fileName.at(i) != u'.')
        return {};
    return fileName.mid(i + 1);
}

QString CategoryPrefix(const QString& fileName)
{
    const QString extension = FileExtension(fileName);
    for (const ExtensionList& list : kLists) {
        for (const char* candidate : list.extensions) {
            if (extension.compare(QLatin1String(candidate), Qt::CaseInsensitive) == 0)
                return CategoryFolder(list.category);
        }
    }
    // With no extension ("README") the file goes to "Folders/"; an unlisted one ("a.zip") goes to
    // "Others/".
    return CategoryFolder(extension.isEmpty() ? FileCategory::kFolders : FileCategory::kOthers);
}

QString CategoryFolder(int index)
{
    const QString word = FileCategory::CategoryWord(index);
    // An out-of-range index stays empty instead of becoming a bare "/".
    return word.isEmpty() ? word : word + u'/';
}
