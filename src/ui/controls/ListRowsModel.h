#pragma once

#include "ListRow.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

// A plain model of list rows that a pane fills: the column titles and the rows, each one
// CListRow. The list controls read it through the roles of ListRoles.h.
class CListRowsModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CListRowsModel)
public:
    explicit CListRowsModel(QObject* parent = nullptr);

    // One column per title; alignments (Qt::Alignment values) go with the titles by index.
    void SetColumns(const QStringList& titles, const QList<int>& alignments = {});

    int RowCount() const { return int(m_rows.size()); }
    const CListRow& Row(int row) const { return m_rows.at(row); }
    // Replaces every row at once (one reset, not one insertion per row).
    void SetRows(QList<CListRow> rows);
    void AppendRow(const CListRow& row);
    void InsertRow(int at, const CListRow& row);
    void RemoveRow(int row);
    void SetSecondText(int row, const QString& text);
    // Replaces one row in place (no reset: selection and scroll stay).
    void SetRow(int row, const CListRow& value);
    // The first row whose name equals name (in the given case sensitivity), or -1.
    int FindName(const QString& name, Qt::CaseSensitivity cs = Qt::CaseSensitive) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QStringList m_titles;
    QList<int> m_alignments;
    QList<CListRow> m_rows;
};
