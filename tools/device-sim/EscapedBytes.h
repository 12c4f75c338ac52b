#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

// The one text form of raw wire bytes, shared by the trace file and the script files: printable
// ASCII stays as it is, a backslash is doubled and every other byte becomes \xNN.
namespace EscapedBytes {

QByteArray Escape(QByteArrayView bytes);

// Reads \xNN, \\, \n, \r and \t; any other byte stays as it is. Nothing on a malformed escape
// (a lone backslash, \x without two hex digits, an unknown letter), so that a typo in a script
// is reported instead of being sent.
std::optional<QByteArray> Unescape(QByteArrayView text);

} // namespace EscapedBytes
