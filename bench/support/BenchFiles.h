#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The files the benches move, generated once per work folder and reused by later runs.
namespace BenchFiles {

// <work>/data/big-<MiB>.bin, written in full with varied bytes.
QString BigFile(const QString& workDir, qint64 mib);
// <work>/data/tree-<count>: count files of 1 to 64 KiB, sizes spread evenly and fixed.
QString Tree(const QString& workDir, int count);
// The bytes of every file below folder.
qint64 TreeBytes(const QString& folder);
// A sparse file of the given size (reads as zeros, costs no disk).
bool SparseFile(const QString& path, qint64 bytes);
// A hard link of one file (a plain file to whoever reads it); false when it cannot be made.
bool LinkFile(const QString& from, const QString& to);
// Hard links of every file below from, under to (created); false when one could not be made.
bool LinkTree(const QString& from, const QString& to);
// count device listing entries spread over the seven categories.
QList<QByteArray> ListingEntries(int count);
// Removes a folder and everything in it.
void Remove(const QString& path);
// A bench's own folder under the work folder, emptied of what an earlier run left: its path.
QString FreshFolder(const QString& workDir, const QString& name);

} // namespace BenchFiles
