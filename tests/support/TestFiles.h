#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Small file helpers for tests that put files on disk and read back what arrived.
namespace TestFiles {

// Writes bytes to path, creating its folders; returns path.
QString Write(const QString& path, const QByteArray& bytes);
// The file's bytes, or "<missing>" when it cannot be read.
QByteArray Read(const QString& path);
// n bytes of seeded noise: every byte value appears, so nothing is translated unnoticed.
QByteArray Random(qsizetype n, quint32 seed);
// Every path below root (hidden ones too), relative and sorted, links marked " ->": compare
// two to see what was written.
QStringList Snapshot(const QString& root);

} // namespace TestFiles
