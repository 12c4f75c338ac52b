#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

// The decimal size text of a file body. Parse accepts optional leading blanks, an optional
// sign and decimal digits, nothing else, with a value from 0 to 2^31 - 1; anything else
// (empty, negative, hexadecimal, exponent, trailing bytes, too large) gives nothing.
std::optional<qint32> ParseSizeText(QByteArrayView text);
QByteArray FormatSizeText(qint64 size);
// A negative count ("-1"): the sender could not read the file and no body follows it.
bool AnnouncesNoBody(QByteArrayView text);
