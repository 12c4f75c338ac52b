#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <optional>

// One of the device's seven category folders, in the order the device and the panes use them.
// A value of this type always names one of the seven: where there may be none (an unknown word,
// no selection), the type is std::optional<CDeviceCategory>, never a spare number.
class CDeviceCategory final
{
public:
    enum Id : int
    {
        Documents = 0,
        Video,
        Music,
        Images,
        Email,
        Others,
        Folders
    };
    static constexpr int kCount = 7;

    // Implicit, so that CDeviceCategory::Music reads as a category.
    constexpr CDeviceCategory(Id id) : m_id(id) {}

    static constexpr std::optional<CDeviceCategory> FromIndex(int index)
    {
        if (index < 0 || index >= kCount)
            return std::nullopt;
        return CDeviceCategory(Id(index));
    }
    // The category whose word ("Music") this is, exactly as the device spells it.
    static std::optional<CDeviceCategory> FromWord(QStringView word)
    {
        for (int index = 0; index < kCount; ++index) {
            if (word == QLatin1StringView(kWords[size_t(index)]))
                return CDeviceCategory(Id(index));
        }
        return std::nullopt;
    }
    // The seven, in order.
    static constexpr std::array<CDeviceCategory, kCount> All()
    {
        return {Documents, Video, Music, Images, Email, Others, Folders};
    }

    constexpr Id Value() const { return m_id; }
    constexpr int Index() const { return int(m_id); }
    // "Documents", "Video", ...: the word the device lists and the panes show.
    QString Word() const { return QString::fromLatin1(kWords[size_t(m_id)]); }
    // "Documents/": the start of every device path in this category.
    QString Folder() const { return Word() + u'/'; }
    // The device path of an item of this category.
    QString DevicePath(const QString& name) const { return Folder() + name; }

    friend constexpr bool operator==(CDeviceCategory, CDeviceCategory) = default;

private:
    static constexpr std::array<const char*, kCount> kWords = {
        "Documents", "Video", "Music", "Images", "Email", "Others", "Folders"};

    Id m_id;
};
