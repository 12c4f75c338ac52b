/*
 * Turns the simulator's command line into a CSimOptions. Each option is declared through one small
 * lambda, and the parsed values are then read in turn. Byte options are unescaped, numbers are
 * range-checked and scripts are loaded and parsed. The first bad value ends parsing with its
 * message in error. Fields of options left out keep the struct's defaults, except idleTimeoutMs,
 * which follows timeoutMs unless it is given itself.
 */
#include "SimOptions.h"

#include "EscapedBytes.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace {

// The long help text, which QCommandLineParser prints above the option list for --help.
const char kDescription[] = R"(A stand-in for the handheld device: finds the desktop (DNS-SD service
_harborlink._tcp, or --host), connects to it, listens for the desktop's connection back, and
answers every command on both connections from a folder of its own (--store), which holds one
sub-folder per category: Documents, Video, Music, Images, Email, Others, Folders.

Names on the wire are 8-bit; each byte is one character (Latin-1) of a name in the store.
A received file lands at <store>/<its device name> once its last chunk arrived (below the top
level of a category, where no listing looks, a new file is written in place meanwhile); an
unfinished file is removed; names that would leave their category folder are read and dropped.

Events on stdout, one line each (device paths escaped as in the trace): listening <port>,
connected <addr>:<port>, admitted, accepted <addr>:<port> (the desktop's connection back),
received, cancelled, refused, sent or deleted <device path>, closed cmd, closed back.
Problems go to stderr.

Trace (--trace FILE), one line per message: <channel> <dir> <bytes>, channel cmd or back,
dir > (desktop to device) or < (device to desktop), bytes with printable ASCII as it is, \\ for
a backslash and \xNN for any other byte; file chunks as <chunk N bytes>.

Byte arguments (--password, --verdict, --delete-verdict) take the same \xNN and \\ escapes.

Script files (--listing, --download-script), one step a line:
  text          one message, with \xNN, \\, \n, \r, \t escapes ("@" or "#" first: \x40, \x23)
  @ok           wait for the desktop's "OK"
  @body N       N body bytes in 4096-byte chunks, waiting for "OK" after each (byte k is k mod 251)
  @raw N        N body bytes in one send, no wait
  @sleep MS     pause
  @close        close the connection
  @stall        stop answering, keep the connection open
  # comment     (empty lines are skipped too)
A --listing file replaces the store's entries; each line that holds a "/" waits for the
desktop's "OK" by itself (the desktop answers no other line), and "EndDeviceFiles" follows the
file's last step unless the script closed or stalled the connection. A --download-script runs after the device path of a "FileReceive" was read
and answered "OK", in place of the real reply.

Misbehaviour applies to the first connection of the channels chosen by --on-channel only, so
that with --retry the next connection behaves. Messages are counted as the device receives
them, acknowledgements, continue flags and chunks included.

Between two commands the device waits --idle-timeout-ms (by default as long as --timeout-ms)
and then closes the channel; a device that should stay connected while the desktop is idle,
as in a demonstration, wants --idle-timeout-ms 0.

Exit status: 0 after a clean end, 1 for a bad command line or a port that cannot be opened,
2 when the desktop could not be found or reached.)";

// Accepts only a decimal int inside [lowest, highest]; text that is not a number, or a number out
// of range, gives nothing. Example: "70000" against 0..65535 fails, while "0" passes.
std::optional<int> ReadNumber(const QString& text, int lowest, int highest)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

// Moves a parsed value into its field; false when parsing failed (the error is already set).
template <typename T, typename U> bool Take(T& target, const std::optional<U>& value)
{
    // The error text was already set by the lambda that produced value, so a false here only
    // passes the failure on.
    if (!value)
        return false;
    // T and U may differ, as with quint16 ports read as int; the range check before this keeps the
    // value within T.
    target = *value;
    return true;
}

} // namespace

std::optional<CSimOptions> CSimOptions::Parse(const QStringList& arguments, QString* error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(kDescription));
    parser.addHelpOption();
    // Declares an option, giving it a value name when it takes a value (without one it is a flag).
    // It adds the option to the parser and returns it for later lookups.
    const auto option = [&](const char* name, const char* help, const char* value = nullptr) {
        QCommandLineOption o(QString::fromLatin1(name), QString::fromLatin1(help));
        if (value)
            o.setValueName(QString::fromLatin1(value));
        parser.addOption(o);
        return o;
    };
    const auto name = option("name", "Device name (default \"Satchel Sim\").", "TEXT");
    // A flag: present or not, with no value.
    const auto mergeName = option("merge-name", "Send \"OK\" and the name in one send.");
    const auto password =
        option("password", "The device's password; empty or absent: no password.", "BYTES");
    const auto verdict = option("verdict", "Answer this verdict whatever the password.", "BYTES");
    const auto host = option("host", "Desktop address; skips DNS-SD.", "ADDR");
    const auto desktopPort = option("desktop-port", "Desktop port with --host (6698).", "N");
    const auto serviceName =
        option("service-name", "Only the DNS-SD service of this name (default: any).", "NAME");
    const auto browseTimeout =
        option("browse-timeout", "Seconds to wait for DNS-SD browse and resolve (10).", "S");
    const auto bind =
        option("bind", "Local address to listen on and to connect from (127.0.0.1).", "ADDR");
    const auto port = option("port", "Port to listen on (6699; 0 picks one).", "N");
    const auto store =
        option("store", "Folder with the category folders (default: a temporary one).", "DIR");
    const auto contacts =
        option("contacts", "Address-book file sent for \"SendContacts\".", "FILE");
    const auto listing = option("listing", "Script of listing entries (see above).", "FILE");
    const auto downloadScript =
        option("download-script", "Script that answers every \"FileReceive\".", "FILE");
    const auto deleteVerdict =
        option("delete-verdict", "Answer this to \"FileDelete\" and delete nothing.", "BYTES");
    const auto timeout = option("timeout-ms", "Longest wait for a message (30000).", "MS");
    const auto idleTimeout = option(
        "idle-timeout-ms", "Longest wait for the next command (--timeout-ms; 0: no limit).", "MS");
    const auto retry = option("retry", "Connect again a second after the command channel ended.");
    const auto trace = option("trace", "Append a line per message to FILE.", "FILE");
    const auto closeAfter =
        option("close-after", "Close after receiving N messages on the channel.", "N");
    const auto stallAfter = option(
        "stall-after", "Stop answering after receiving N messages; keep the socket open.", "N");
    const auto onChannel = option(
        "on-channel", "Channel of --close-after/--stall-after: cmd, back, both (cmd).", "CHANNEL");
    const auto drip = option("drip-ms", "Send every message a byte at a time, MS apart.", "MS");
    const auto verdictDelay =
        option("verdict-delay-ms", "Wait MS before every password verdict.", "MS");

    // parse, unlike process, reports unknown options and missing values through errorText instead
    // of exiting.
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return std::nullopt;
    }
    // showHelp prints the help and exits the process with status 0, so nothing after it runs.
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    // No positional arguments are accepted; the first stray one is named in the error.
    if (!parser.positionalArguments().isEmpty()) {
        *error = QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first());
        return std::nullopt;
    }

    CSimOptions o;
    const auto bytes = [&](const QCommandLineOption& which) -> std::optional<QByteArray> {
        const auto value = EscapedBytes::Unescape(parser.value(which).toLatin1());
        if (!value)
            *error = QStringLiteral("--%1: malformed escape").arg(which.names().first());
        return value;
    };
    // Example: --port 70000 gives "--port: expected a number from 0 to 65535".
    const auto number = [&](const QCommandLineOption& which, int lowest,
                            int highest) -> std::optional<int> {
        const auto value = ReadNumber(parser.value(which), lowest, highest);
        if (!value)
            *error = QStringLiteral("--%1: expected a number from %2 to %3")
                         .arg(which.names().first())
                         .arg(lowest)
                         .arg(highest);
        return value;
    };
    const auto script = [&](const QCommandLineOption& which) -> std::optional<CWireScript> {
        QString problem;
        auto value = CWireScript::Load(parser.value(which), &problem);
        if (!value)
            *error = QStringLiteral("--%1: %2").arg(which.names().first(), problem);
        return value;
    };

    if (parser.isSet(name))
        o.name = parser.value(name);
    o.mergeName = parser.isSet(mergeName);
    // Each option is parsed only when present; an absent one leaves the field's default untouched.
    if (parser.isSet(password) && !Take(o.password, bytes(password)))
        return std::nullopt;
    if (parser.isSet(verdict) && !Take(o.verdict, bytes(verdict)))
        return std::nullopt;
    if (parser.isSet(deleteVerdict) && !Take(o.deleteVerdict, bytes(deleteVerdict)))
        return std::nullopt;
    // An absent --host leaves host empty.
    o.host = parser.value(host).toLatin1();
    // The range 1..65535 keeps the value inside quint16.
    if (parser.isSet(desktopPort) && !Take(o.desktopPort, number(desktopPort, 1, 65535)))
        return std::nullopt;
    o.serviceName = parser.value(serviceName);
    // The option is given in seconds and limited to 1..3600, so the millisecond field is at most
    // 3,600,000 and cannot overflow int.
    if (parser.isSet(browseTimeout)) {
        int seconds = 0;
        if (!Take(seconds, number(browseTimeout, 1, 3600)))
            return std::nullopt;
        o.browseTimeoutMs = seconds * 1000;
    }
    if (parser.isSet(bind))
        o.bind = parser.value(bind).toLatin1();
    // Port 0 is allowed here, unlike --desktop-port, since 0 asks for a port to be picked.
    if (parser.isSet(port) && !Take(o.port, number(port, 0, 65535)))
        return std::nullopt;
    o.store = parser.value(store);
    o.contacts = parser.value(contacts);
    if (parser.isSet(listing) && !Take(o.listing, script(listing)))
        return std::nullopt;
    if (parser.isSet(downloadScript) && !Take(o.downloadScript, script(downloadScript)))
        return std::nullopt;
    // A timeout must be at least 1 ms, while the idle timeout below may be 0.
    if (parser.isSet(timeout) && !Take(o.timeoutMs, number(timeout, 1, 3600000)))
        return std::nullopt;
    // Must stay after --timeout-ms is read and before --idle-timeout-ms is read. Example:
    // --timeout-ms 5000 alone gives an idle timeout of 5000, and an explicit --idle-timeout-ms
    // then overrides it.
    o.idleTimeoutMs = o.timeoutMs;
    if (parser.isSet(idleTimeout) && !Take(o.idleTimeoutMs, number(idleTimeout, 0, 86400000)))
        return std::nullopt;
    o.retry = parser.isSet(retry);
    o.tracePath = parser.value(trace);
    // Counts start at 1 because 0 means the switch is off.
    if (parser.isSet(closeAfter) && !Take(o.closeAfter, number(closeAfter, 1, 1000000000)))
        return std::nullopt;
    if (parser.isSet(stallAfter) && !Take(o.stallAfter, number(stallAfter, 1, 1000000000)))
        return std::nullopt;
    // Any value but the three exact words is rejected; leaving the option out keeps Command.
    if (parser.isSet(onChannel)) {
        const QString which = parser.value(onChannel);
        if (which == u"cmd") {
            o.misbehaviourChannels = Channels::Command;
        } else if (which == u"back") {
            o.misbehaviourChannels = Channels::Back;
        } else if (which == u"both") {
            o.misbehaviourChannels = Channels::Both;
        } else {
            *error = QStringLiteral("--on-channel: expected cmd, back or both");
            return std::nullopt;
        }
    }
    // 0, meaning no dripping, cannot be given here; leaving the option out gives it.
    if (parser.isSet(drip) && !Take(o.dripMs, number(drip, 1, 60000)))
        return std::nullopt;
    // 0 is accepted and means no delay.
    if (parser.isSet(verdictDelay) && !Take(o.verdictDelayMs, number(verdictDelay, 0, 600000)))
        return std::nullopt;

    // Checked last, after every other option has parsed: a non-empty path must name an existing
    // file, not a folder.
    if (!o.contacts.isEmpty() && !QFileInfo(o.contacts).isFile()) {
        *error = QStringLiteral("--contacts: %1 is not a file").arg(o.contacts);
        return std::nullopt;
    }
    return o;
}
