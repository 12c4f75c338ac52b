#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// A scripted run of device messages, read from a text file, for answers that the store cannot
// produce (a listing with odd entries, a download reply that breaks the rules). One step a line:
//
//   text            one message, sent as it is after \xNN, \\, \n, \r, \t escapes
//   @ok             wait for the desktop's two bytes "OK"
//   @body N         N body bytes in chunks of 4096, waiting for "OK" after each chunk
//   @raw N          N body bytes in a single send, waiting for nothing
//   @sleep MS       pause
//   @close          close the connection at once
//   @stall          stop answering and keep the connection open
//   # ...           a comment; empty lines are skipped
//
// A message that starts with "@" or "#" is written with an escape: \x40 or \x23.
// Body byte k is k mod 251, so that a reader can check every byte and no chunk repeats another.
class CWireScript final
{
public:
    enum class Kind
    {
        Send,
        WaitOk,
        Body,
        Raw,
        Sleep,
        Close,
        Stall
    };

    struct Step
    {
        Kind kind = Kind::Send;
        QByteArray bytes; // Send
        qint64 count = 0; // Body, Raw: bytes; Sleep: milliseconds
    };

    // The steps of the file, or nothing with a message naming the line at fault.
    static std::optional<CWireScript> Load(const QString& path, QString* error);
    static std::optional<CWireScript> Parse(const QByteArray& text, QString* error);

    const QList<Step>& Steps() const { return m_steps; }

    static char BodyByte(qint64 index) { return char(index % 251); }

private:
    QList<Step> m_steps;
};
