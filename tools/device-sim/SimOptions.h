#pragma once

#include "WireScript.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// Everything the command line can set. Byte fields are what goes on the wire, after escapes.
struct CSimOptions
{
    enum class Channels
    {
        Command,
        Back,
        Both
    };

    // Identity and judgement
    QString name = QStringLiteral("Satchel Sim");
    bool mergeName = false;
    QByteArray password;               // empty: only the no-password word is valid
    std::optional<QByteArray> verdict; // answered whatever the password
    std::optional<QByteArray> deleteVerdict;

    // Where the desktop is and where this device listens
    QByteArray host; // empty: find the desktop through DNS-SD
    quint16 desktopPort = 6698;
    QString serviceName; // empty: the first service found
    int browseTimeoutMs = 10000;
    QByteArray bind = "127.0.0.1";
    quint16 port = 6699;

    // Content
    QString store; // empty: a temporary folder, removed at exit
    QString contacts;
    std::optional<CWireScript> listing;
    std::optional<CWireScript> downloadScript;

    // Timing and lifetime
    int timeoutMs = 30000;
    int idleTimeoutMs = 30000;
    bool retry = false;
    QString tracePath;

    // Misbehaviour, on the first connection of the chosen channels
    int closeAfter = 0;
    int stallAfter = 0;
    Channels misbehaviourChannels = Channels::Command;
    int dripMs = 0;
    int verdictDelayMs = 0; // before every password verdict

    // Fills the options from the arguments (the first is the program). On a mistake, nothing,
    // with the message in error; --help and --version print and exit from here.
    static std::optional<CSimOptions> Parse(const QStringList& arguments, QString* error);
};
