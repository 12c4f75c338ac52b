#pragma once

#include "UserSeam.h"

#include <QList>
#include <QStringList>

// Stands in for the user: records every message box instead of showing it, answers the file
// dialog with files set in advance, and records the documents opened. Installed for its life.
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
    }
    void OpenFolder(const QString& folder) override { foldersOpened.append(folder); }
    QStringList ChooseFiles(QWidget*, const QString&) override
    {
        ++fileDialogs;
        return filesToChoose;
    }
    void OpenDocument(const QString& path) override { documentsOpened.append(path); }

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
};
