/*
 * Builds each trace line from the channel, the direction and either the escaped message or a chunk
 * size, then writes it under the lock; lines recorded before a successful Open are dropped.
 */
#include "WireTrace.h"

#include "EscapedBytes.h"

bool CWireTrace::Open(const QString& path)
{
    m_file.setFileName(path);
    // Append keeps any lines already in the file.
    return m_file.open(QIODevice::WriteOnly | QIODevice::Append);
}

void CWireTrace::RecordMessage(QByteArrayView channel, char dir, QByteArrayView bytes)
{
    WriteLine(channel.toByteArray() + ' ' + dir + ' ' + EscapedBytes::Escape(bytes));
}

void CWireTrace::RecordChunk(QByteArrayView channel, char dir, qint64 size)
{
    WriteLine(channel.toByteArray() + ' ' + dir + " <chunk " + QByteArray::number(size) +
              " bytes>");
}

void CWireTrace::WriteLine(const QByteArray& line)
{
    const std::lock_guard guard(m_lock);
    if (!m_file.isOpen())
        return;
    m_file.write(line + '\n');
    m_file.flush();
}
