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
    // A Yes/No question with the question icon; true for Yes. No is the default answer.
    virtual bool AskYesNo(QWidget* owner, const QString& title, const QString& text);
    // A folder the user picks, the dialog starting in start; empty when cancelled.
    virtual QString ChooseFolder(QWidget* owner, const QString& caption, const QString& start);
    // The name of a file to save: filter as "CSV Files (*.csv)", suffix added to a name given
    // without one; empty when cancelled.
    virtual QString ChooseSaveFile(QWidget* owner, const QString& caption, const QString& filter,
                                   const QString& suffix);
    // A desktop notification that something arrived in folder, offering to open it; nothing
    // when no notification service runs.
    virtual void NotifyArrival(const QString& summary, const QString& body, const QString& folder);

    // The seam in use; the real one unless a test installed another.
    static IUserSeam& Current();
    // A seam that hands every call to Current() at the moment of the call: for objects that
    // keep a seam for their life, while a test may install its own after they were made.
    static IUserSeam& Forwarder();
    // Installs seam (not owned) until the next call; nullptr restores the real one.
    static void Install(IUserSeam* seam);
};
