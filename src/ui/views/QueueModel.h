#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

class CSizeCounter;
class CTransferQueue;
struct CCountedSize;

// The transfer queue as the desktop list shows it: one row per entry, in queue order, with
// the entry's name and its size text ("...." until counted). It follows the queue whoever
// changes it (the user, the link taking off what arrived, the composer, a later start), from
// any thread: a change schedules one catch-up on the model's thread, which compares the rows
// with the queue as it is then, so the rows always end up in the queue's order.
class CQueueModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CQueueModel)
public:
    static inline const QString kCounting = QStringLiteral("....");

    explicit CQueueModel(QObject* parent = nullptr);
    ~CQueueModel() override;

    // The queue to follow (nullptr to let go of it, before it is destroyed).
    void SetQueue(CTransferQueue* queue);
    // Brings the rows in step with the queue now.
    void Sync();

    int RowCount() const { return int(m_rows.size()); }
    QString PathAt(int row) const;
    int RowOf(const QString& path) const;
    QString SizeTextAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct CRow
    {
        QString path;
        QString name;
        QString sizeText;
        bool folder = false;
        bool mail = false;
    };

    void ScheduleSync();
    void OnCounted(const QList<CCountedSize>& sizes);
    static CRow MakeRow(const QString& path);

    QPointer<CTransferQueue> m_queue;
    QList<CRow> m_rows;
    CSizeCounter* m_counter;
    bool m_syncPending = false;
};
