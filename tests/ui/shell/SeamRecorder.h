#pragma once

#include "UserSeam.h"

#include <QList>
#include <QStringList>
#include <functional>

// Stands in for the user: records every message box and question instead of showing it,
// answers the file and folder dialogs and the questions with what was set in advance, and
// records the folders and documents opened and the notifications. Installed for its life.
class CSeamRecorder final : public IUserSeam
{
public:
    struct Message
    {
        QString title;
        QString text;
        Icon icon;
    };

    CSeamRecorder() { IUserSeam::Install(this); }
    ~CSeamRecorder() override { IUserSeam::Install(nullptr); }
    Q_DISABLE_COPY_MOVE(CSeamRecorder)

    void ShowMessage(QWidget*, const QString& title, const QString& text, Icon icon) override
    {
        messages.append({title, text, icon});
        // A test's stand-in for the time the box is on screen (a nested event loop, say).
        if (whileMessageShown)
            whileMessageShown(messages.constLast());
    }
    void OpenFolder(const QString& folder) override { foldersOpened.append(folder); }
    QStringList ChooseFiles(QWidget*, const QString&) override
    {
        ++fileDialogs;
        return filesToChoose;
    }
    void OpenDocument(const QString& path) override { documentsOpened.append(path); }
    bool AskYesNo(QWidget*, const QString& title, const QString& text) override
    {
        questions.append({title, text, Icon::Information});
        return answerYes;
    }
    QString ChooseFolder(QWidget*, const QString& caption, const QString& start) override
    {
        folderDialogs.append({caption, start});
        return folderToChoose;
    }
    QString ChooseSaveFile(QWidget*, const QString& caption, const QString& filter,
                           const QString& suffix) override
    {
        saveDialogs.append({caption, filter, suffix});
        return fileToSave;
    }
    void NotifyArrival(const QString& summary, const QString& body, const QString& folder) override
    {
        notifications.append({summary, body, folder});
    }

    QStringList Texts() const
    {
        QStringList texts;
        for (const Message& message : messages)
            texts.append(message.text);
        return texts;
    }

    QList<Message> messages;
    QStringList foldersOpened;
    QStringList filesToChoose;
    int fileDialogs = 0;
    QStringList documentsOpened;
    std::function<void(const Message&)> whileMessageShown;
    QList<Message> questions;
    bool answerYes = false;
    QList<QStringList> folderDialogs; // {caption, start folder}
    QString folderToChoose;
    QList<QStringList> saveDialogs; // {caption, filter, suffix}
    QString fileToSave;
    QList<QStringList> notifications; // {summary, body, folder}
};
