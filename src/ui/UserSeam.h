#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The side effects that a test cannot observe on the real desktop: a message box waiting for a
// click, the file manager opening a folder. The program installs the real one; tests install
// a recorder with Install().
class IUserSeam
{
public:
    enum class Icon
    {
        Information,
        Stop
    };

    virtual ~IUserSeam() = default;
    virtual void ShowMessage(QWidget* owner, const QString& title, const QString& text,
                             Icon icon) = 0;
    virtual void OpenFolder(const QString& folder) = 0;
    // The files the user picks in an open-file dialog (several at once); empty when cancelled.
    // Not pure, so that a recorder that does not care sees a cancelled dialog, never a real one.
    virtual QStringList ChooseFiles(QWidget* owner, const QString& caption);
    // Opens a document with the desktop's default program (the user guide).
    virtual void OpenDocument(const QString& path);

    // The seam in use; the real one unless a test installed another.
    static IUserSeam& Current();
    // Installs seam (not owned) until the next call; nullptr restores the real one.
    static void Install(IUserSeam* seam);
};
