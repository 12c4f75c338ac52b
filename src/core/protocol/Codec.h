#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The two text conversions of the wire.
namespace Codec {

// Names and paths sent by the desktop: each UTF-16 unit from 0 to 255 becomes the byte of the
// same value; the text is cut before the first unit above 255, and at maxBytes.
QByteArray ToWireName(const QString& text, qsizetype maxBytes);
// The device name: byte for byte, each byte the character of the same value.
QString FromWireName(QByteArrayView bytes);

// The password, listing entries and names received during a download travel in the desktop's
// 8-bit code page (Windows-1252). Characters it cannot show become "?".
QByteArray ToAnsi(const QString& text);
QString FromAnsi(QByteArrayView bytes);

} // namespace Codec
