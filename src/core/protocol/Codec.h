#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The two text conversions of the wire.
namespace Codec {

// Names and paths sent by the desktop: each UTF-16 unit from 0 to 255 becomes the byte of the
// same value, so that a name that came from the device goes back as exactly the bytes it came
// as. A character above 255 (only ever in a local name) becomes its byte in the 8-bit code page
// when it has one, otherwise "_": a name is never cut short, so its extension (and with it its
// category) survives. Only maxBytes cuts.
QByteArray ToWireName(const QString& text, qsizetype maxBytes);
// Names from the device (its own name, listing entries): byte for byte, each byte the
// character of the same value, so that ToWireName gives the same bytes back.
QString FromWireName(QByteArrayView bytes);

// The name a local file or folder will have on the device, in the form the link keeps device
// names in (FromWireName of what is sent).
QString DeviceName(const QString& localName);
// A device name as a person reads it (and as a local file made from it is named): its bytes
// read in the 8-bit code page. Never sent back: the device knows the item by DeviceName.
QString DisplayName(const QString& deviceName);

// The password, listing entries and names received during a download travel in the desktop's
// 8-bit code page (Windows-1252). Characters it cannot show become "?".
QByteArray ToAnsi(const QString& text);
QString FromAnsi(QByteArrayView bytes);

} // namespace Codec
