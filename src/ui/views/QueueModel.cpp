/*
 * Keeps a table of rows that mirrors the transfer queue's entries, with the sizes a CSizeCounter
 * reports for them. SetQueue routes the queue's add and remove signals to ScheduleSync, which
 * folds any burst of changes into one queued Sync. Sync walks the rows against the entries,
 * removes those out of step and appends the new entries, handing only those to the counter;
 * OnCounted later fills in their size text and folder flag.
 */
#include "QueueModel.h"

#include "QueueSizeText.h"
#include "SizeCounter.h"
#include "controls/Artwork.h"
#include "controls/ListRoles.h"
#include "store/TransferQueue.h"

#include <QDir>
#include <QMetaObject>
#include <QSet>

CQueueModel::CQueueModel(QObject* parent)
    : QAbstractTableModel(parent), m_counter(new CSizeCounter(this))
{
    connect(m_counter, &CSizeCounter::Counted, this, &CQueueModel::OnCounted);
}

CQueueModel::~CQueueModel()
{
    m_counter->Stop();
}

void CQueueModel::SetQueue(CTransferQueue* queue)
{
    // Cuts every connection from the old queue to this model, so its later changes no longer
    // schedule syncs.
    if (m_queue)
        disconnect(m_queue, nullptr, this, nullptr);
    m_queue = queue;
    if (queue) {
        // Queued whatever thread changes the queue, so the rows only ever change here.
        connect(queue, &CTransferQueue::EntryAdded, this, &CQueueModel::ScheduleSync,
                Qt::QueuedConnection);
        connect(queue, &CTransferQueue::EntryRemoved, this, &CQueueModel::ScheduleSync,
                Qt::QueuedConnection);
    }
    // Runs at once, so the rows match the new queue, or empty out when the queue is nullptr.
    Sync();
}

void CQueueModel::ScheduleSync()
{
    // A sync already queued reads the queue as it is when it runs, so one is enough for any number
    // of changes.
    if (m_syncPending)
        return;
    m_syncPending = true;
    QMetaObject::invokeMethod(this, &CQueueModel::Sync, Qt::QueuedConnection);
}

CQueueModel::CRow CQueueModel::MakeRow(const QString& path)
{
    CRow row;
    row.path = path;
    // The name as the path spells it (a folder given with a trailing separator too).
    row.name = QDir::cleanPath(path).section(u'/', -1);
    row.sizeText = kCounting;
    row.mail = row.name.endsWith(QStringLiteral(".mail"), Qt::CaseInsensitive);
    return row;
}

void CQueueModel::Sync()
{
    m_syncPending = false;
    const QStringList entries = m_queue ? m_queue->Entries() : QStringList();
    // The queue only appends and removes: the rows that stay are in the queue's order, and
    // what is new comes at the end. A row out of step with the queue went away (an entry
    // removed and queued again returns at the end).
    int row = 0;
    int next = 0;
    // e.g. rows A,B,C,D against entries B,D,E: A is removed alone since B matches, B stays, C is
    // removed, D stays, and E is appended after the loop.
    while (row < RowCount()) {
        if (next < entries.size() && m_rows[row].path == entries[next]) {
            ++row;
            ++next;
            continue;
        }
        // Consecutive rows that went are taken away together.
        int last = row;
        // The run ends at the first row that matches the awaited entry; once every entry is
        // matched, all remaining rows join it.
        while (last + 1 < RowCount() &&
               (next >= entries.size() || m_rows[last + 1].path != entries[next]))
            ++last;
        beginRemoveRows({}, row, last);
        m_rows.remove(row, last - row + 1);
        endRemoveRows();
    }
    if (next < entries.size()) {
        const QStringList added = entries.mid(next);
        beginInsertRows({}, RowCount(), RowCount() + int(added.size()) - 1);
        for (const QString& path : added)
            m_rows.append(MakeRow(path));
        endInsertRows();
        // Only the new paths are counted; their rows show "...." until OnCounted hears of them.
        m_counter->Count(added);
    }
}

void CQueueModel::OnCounted(const QList<CCountedSize>& sizes)
{
    // Looked up by path, built once per report, since rows may have moved or gone while the count
    // ran.
    QHash<QString, int> rows;
    rows.reserve(m_rows.size());
    for (int i = 0; i < RowCount(); ++i)
        rows.insert(m_rows[i].path, i);
    int first = RowCount();
    int last = -1;
    for (const CCountedSize& size : sizes) {
        // A row removed meanwhile is simply not found.
        const auto found = rows.constFind(size.path);
        if (found == rows.cend())
            continue;
        CRow& row = m_rows[*found];
        row.folder = size.folder;
        row.sizeText = QueueSizeText(size.bytes, size.folder);
        first = std::min(first, *found);
        last = std::max(last, *found);
    }
    // One signal covers both columns from the lowest to the highest updated row, unchanged rows
    // between them included.
    if (last >= 0)
        Q_EMIT dataChanged(index(first, 0), index(last, 1));
}

QString CQueueModel::PathAt(int row) const
{
    return row >= 0 && row < RowCount() ? m_rows[row].path : QString();
}

int CQueueModel::RowOf(const QString& path) const
{
    for (int i = 0; i < RowCount(); ++i)
        if (m_rows[i].path == path)
            return i;
    return -1;
}

QString CQueueModel::SizeTextAt(int row) const
{
    return row >= 0 && row < RowCount() ? m_rows[row].sizeText : QString();
}

int CQueueModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : RowCount();
}

int CQueueModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant CQueueModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= RowCount())
        return {};
    const CRow& row = m_rows[index.row()];
    if (role == Qt::ToolTipRole)
        return row.path;
    if (index.column() == 1)
        return role == Qt::DisplayRole ? QVariant(row.sizeText) : QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return row.name;
    case ListRole::Picture:
        return row.mail ? int(CArtwork::Email) : 0;
    case ListRole::FileName:
        return row.path;
    case ListRole::IsFolder:
        return row.folder;
    default:
        return {};
    }
}

QVariant CQueueModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only the two horizontal sections have headers; Size is right-aligned, Name left.
    if (orientation != Qt::Horizontal || section < 0 || section > 1)
        return {};
    if (role == Qt::DisplayRole)
        return section == 0 ? QStringLiteral("Name") : QStringLiteral("Size");
    if (role == Qt::TextAlignmentRole)
        return int(section == 0 ? Qt::AlignLeft | Qt::AlignVCenter
                                : Qt::AlignRight | Qt::AlignVCenter);
    return {};
}
