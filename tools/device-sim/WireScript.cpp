/*
 * Turns a script file into a list of steps. Each line is either a directive starting with "@",
 * read as a word plus an optional argument after the first space, or a message whose escapes are
 * decoded to bytes. Parsing stops at the first bad line, with its 1-based number in the error.
 */
#include "WireScript.h"

#include "EscapedBytes.h"

#include <QFile>

namespace {

// Surrounding spaces are trimmed. Negative or non-numeric text gives nothing, so "@body -1" and
// "@sleep" without a count both fail.
std::optional<qint64> ReadCount(const QByteArray& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<CWireScript> CWireScript::Load(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(path);
        return std::nullopt;
    }
    return Parse(file.readAll(), error);
}

std::optional<CWireScript> CWireScript::Parse(const QByteArray& text, QString* error)
{
    CWireScript script;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QByteArray line = lines[n];
        // Strips the carriage return of CRLF files, so such scripts parse like LF ones.
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const auto fail = [&](const char* what) {
            *error = QStringLiteral("line %1: %2").arg(n + 1).arg(QLatin1String(what));
            return std::nullopt;
        };
        Step step;
        if (line.startsWith('@')) {
            const qsizetype space = line.indexOf(' ');
            const QByteArray word = space < 0 ? line : line.left(space);
            const QByteArray argument = space < 0 ? QByteArray() : line.mid(space + 1);
            // Any argument after @ok, @close or @stall is ignored.
            if (word == "@ok") {
                step.kind = Kind::WaitOk;
            } else if (word == "@close") {
                step.kind = Kind::Close;
            } else if (word == "@stall") {
                step.kind = Kind::Stall;
            } else if (word == "@body" || word == "@raw" || word == "@sleep") {
                const auto count = ReadCount(argument);
                if (!count)
                    return fail("expected a count");
                step.kind =
                    word == "@body" ? Kind::Body : (word == "@raw" ? Kind::Raw : Kind::Sleep);
                step.count = *count;
            } else {
                return fail("unknown directive");
            }
        } else {
            const auto bytes = EscapedBytes::Unescape(line);
            if (!bytes)
                return fail("malformed escape");
            // Message lines keep the step's default kind and carry only their bytes.
            step.bytes = *bytes;
        }
        script.m_steps.append(step);
    }
    return script;
}
