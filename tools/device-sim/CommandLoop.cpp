#include "CommandLoop.h"

#include "BodyStream.h"
#include "DeviceStore.h"
#include "EscapedBytes.h"
#include "EventLine.h"
#include "ScriptPlayer.h"
#include "SimChannel.h"
#include "SimOptions.h"

#include <QFile>
#include <chrono>
#include <thread>

namespace {

// Longest name, path or password the device reads in one message.
constexpr qint64 kLongestName = 1024;
// Longest size text.
constexpr qint64 kLongestSize = 32;

const QByteArray kNoPassword = "BE_QZIHZZJA_MUU";

// A size as the desktop sends it: decimal, -1 for a file it could not read.
std::optional<qint64> ReadSize(const QByteArray& text)
{
    bool ok = false;
    const qint64 size = text.toLongLong(&ok);
    if (!ok || size < -1 || size > 0x7fffffff)
        return std::nullopt;
    return size;
}

} // namespace

CCommandLoop::CCommandLoop(CSimChannel& channel, CDeviceStore& store, const CSimOptions& options)
    : m_channel(channel), m_store(store), m_options(options)
{
}

void CCommandLoop::Run()
{
    while (const auto command = m_channel.ReceiveCommand()) {
        if (!Answer(*command))
            break;
    }
    m_channel.Close();
}

bool CCommandLoop::Answer(const QByteArray& command)
{
    if (command == "UserPassword")
        return JudgePassword();
    if (command == "SendDeviceName")
        return SendName();
    if (command == "SendDeviceFiles")
        return SendListing();
    if (command == "FileSend")
        return ReceiveFile();
    if (command == "DirectoryName")
        return MakeFolder();
    if (command == "FileReceive")
        return SendItem();
    if (command == "FileDelete")
        return DeleteItem();
    if (command == "SendContacts")
        return SendContacts();
    if (command == "EndConnection")
        return false;
    // "DirectorySend", "EndDirectory", "EndFiles" and words this device does not know: a folder
    // needs nothing until its first "DirectoryName", and the desktop waits for an answer.
    return m_channel.Send("OK");
}

bool CCommandLoop::JudgePassword()
{
    if (!m_channel.Send("OK"))
        return false;
    const auto password = m_channel.ReceiveMessage(kLongestName);
    if (!password)
        return false;
    const QByteArray& expected = m_options.password.isEmpty() ? kNoPassword : m_options.password;
    QByteArray verdict = *password == expected ? "Valid" : "Invalid";
    if (m_options.verdict)
        verdict = *m_options.verdict;
    // A device that takes its time to judge (the desktop must not act as if it had answered).
    if (m_options.verdictDelayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(m_options.verdictDelayMs));
    if (verdict == "Valid" && !m_admitted && m_channel.Name() == "cmd") {
        m_admitted = true;
        PrintEvent("admitted");
    }
    return m_channel.Send(verdict);
}

bool CCommandLoop::SendName()
{
    const QByteArray name = m_options.name.toLatin1();
    if (m_options.mergeName)
        return m_channel.Send("OK" + name);
    return m_channel.Send("OK") && m_channel.Send(name);
}

bool CCommandLoop::SendListing()
{
    if (!m_channel.Send("OK"))
        return false;
    if (m_options.listing) {
        if (!CScriptPlayer::Play(m_channel, *m_options.listing, true))
            return false;
    } else {
        for (const QByteArray& entry : m_store.ListEntries()) {
            if (!m_channel.Send(entry) || !m_channel.ReceiveAck())
                return false;
        }
    }
    return m_channel.Send("EndDeviceFiles") && m_channel.ReceiveAck();
}

bool CCommandLoop::ReceiveFile()
{
    if (!m_channel.Send("OK"))
        return false;
    const auto name = m_channel.ReceiveMessage(kLongestName);
    if (!name || !m_channel.Send("OK"))
        return false;
    const auto sizeText = m_channel.ReceiveMessage(kLongestSize);
    if (!sizeText)
        return false;
    const auto size = ReadSize(*sizeText);
    if (!size) {
        PrintProblem(m_channel.Name() + ": bad size " + EscapedBytes::Escape(*sizeText));
        return false;
    }
    const QByteArray shownName = EscapedBytes::Escape(*name);
    // A name outside the store is refused, but its body is still read so that the exchange
    // stays in step.
    std::unique_ptr<CArrivingFile> file;
    if (m_store.LocalPath(*name))
        file = m_store.BeginFile(*name);
    // A file the desktop could not read comes without a body and leaves nothing behind.
    if (*size == -1)
        return m_channel.Send("OK");
    if (*size > 0 && !m_channel.Send("OK"))
        return false;
    const auto outcome = CBodyStream::Receive(m_channel, *size, file.get());
    if (outcome == CBodyStream::Outcome::Failed)
        return false;
    // The file is kept or dropped before the last "OK", so that whoever drives the desktop
    // finds the store settled once the desktop has seen the end of the file.
    if (outcome == CBodyStream::Outcome::Cancelled) {
        PrintEvent("cancelled " + shownName);
    } else if (file && file->flush() && file->pos() == *size && m_store.CommitFile(*file, *name)) {
        PrintEvent("received " + shownName);
    } else {
        PrintEvent("refused " + shownName);
    }
    return m_channel.Send("OK");
}

bool CCommandLoop::MakeFolder()
{
    if (!m_channel.Send("OK"))
        return false;
    const auto path = m_channel.ReceiveMessage(kLongestName);
    if (!path)
        return false;
    if (!m_store.MakeFolder(*path))
        PrintEvent("refused " + EscapedBytes::Escape(*path));
    return m_channel.Send("OK");
}

bool CCommandLoop::SendItem()
{
    if (!m_channel.Send("OK"))
        return false;
    const auto path = m_channel.ReceiveMessage(kLongestName);
    if (!path || !m_channel.Send("OK"))
        return false;
    if (m_options.downloadScript)
        return CScriptPlayer::Play(m_channel, *m_options.downloadScript, false);

    const QList<CDeviceStore::Item> items = m_store.Tree(*path);
    if (items.isEmpty())
        return m_channel.Send("NotFound") && m_channel.ReceiveAck();
    const auto sendBody = [&](const CDeviceStore::Item& item) {
        QFile file(item.localPath);
        return CBodyStream::Send(m_channel, file.open(QIODevice::ReadOnly) ? &file : nullptr);
    };
    const auto say = [&](const QByteArray& message) {
        return m_channel.Send(message) && m_channel.ReceiveAck();
    };
    if (!items.first().folder) {
        if (!say("FileSend") || !sendBody(items.first()))
            return false;
    } else {
        if (!say("DirectorySend"))
            return false;
        for (const CDeviceStore::Item& item : items) {
            if (!say(item.folder ? "DirectoryName" : "FileSend") || !say(item.devicePath))
                return false;
            if (!item.folder && !sendBody(item))
                return false;
        }
        if (!say("EndDirectory"))
            return false;
    }
    PrintEvent("sent " + EscapedBytes::Escape(*path));
    return true;
}

bool CCommandLoop::DeleteItem()
{
    if (!m_channel.Send("OK"))
        return false;
    const auto path = m_channel.ReceiveMessage(kLongestName);
    if (!path)
        return false;
    if (m_options.deleteVerdict)
        return m_channel.Send(*m_options.deleteVerdict);
    if (!m_store.Delete(*path))
        return m_channel.Send("NotFound");
    PrintEvent("deleted " + EscapedBytes::Escape(*path));
    return m_channel.Send("OK");
}

bool CCommandLoop::SendContacts()
{
    if (!m_channel.Send("OK"))
        return false;
    QFile file(m_options.contacts);
    const bool readable = !m_options.contacts.isEmpty() && file.open(QIODevice::ReadOnly);
    return CBodyStream::Send(m_channel, readable ? &file : nullptr);
}
