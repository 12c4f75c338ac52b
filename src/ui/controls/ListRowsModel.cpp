/*
 * Holds the rows and column titles a pane supplies and serves them to views through Qt's
 * table-model interface. Whole replacements (SetColumns, SetRows) reset the model. Single-row
 * changes use insert or remove notifications, or dataChanged, so that views keep their state.
 * Column 0 carries the name and the picture, file name and folder roles; column 1 carries only the
 * second text, and only as display text.
 */
#include "ListRowsModel.h"

#include "ListRoles.h"

CListRowsModel::CListRowsModel(QObject* parent) : QAbstractTableModel(parent) {}

void CListRowsModel::SetColumns(const QStringList& titles, const QList<int>& alignments)
{
    beginResetModel();
    m_titles = titles;
    m_alignments = alignments;
    endResetModel();
}

void CListRowsModel::SetRows(QList<CListRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void CListRowsModel::AppendRow(const CListRow& row)
{
    InsertRow(RowCount(), row);
}

void CListRowsModel::InsertRow(int at, const CListRow& row)
{
    // Out-of-range positions are clamped rather than refused: with 4 rows, InsertRow(-3, r)
    // inserts at 0 and InsertRow(99, r) appends at 4.
    at = qBound(0, at, RowCount());
    beginInsertRows({}, at, at);
    m_rows.insert(at, row);
    endInsertRows();
}

void CListRowsModel::RemoveRow(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

void CListRowsModel::SetSecondText(int row, const QString& text)
{
    // A bad row or an unchanged text emits nothing, so views do no needless repaint.
    if (row < 0 || row >= RowCount() || m_rows[row].secondText == text)
        return;
    m_rows[row].secondText = text;
    // The changed range spans the whole row, from column 0 to the last column.
    const QModelIndex changed = index(row, qMax(0, columnCount() - 1));
    Q_EMIT dataChanged(index(row, 0), changed);
}

void CListRowsModel::SetRow(int row, const CListRow& value)
{
    if (row < 0 || row >= RowCount() || m_rows[row] == value)
        return;
    m_rows[row] = value;
    Q_EMIT dataChanged(index(row, 0), index(row, qMax(0, columnCount() - 1)));
}

int CListRowsModel::FindName(const QString& name, Qt::CaseSensitivity cs) const
{
    for (int i = 0; i < RowCount(); ++i) {
        if (m_rows[i].name.compare(name, cs) == 0)
            return i;
    }
    return -1;
}

int CListRowsModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : RowCount();
}

int CListRowsModel::columnCount(const QModelIndex& parent) const
{
    // With no titles set there is still one column, so the names show.
    return parent.isValid() ? 0 : qMax(1, int(m_titles.size()));
}

QVariant CListRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= RowCount())
        return {};
    const CListRow& row = m_rows[index.row()];
    if (index.column() == 1)
        return role == Qt::DisplayRole ? QVariant(row.secondText) : QVariant();
    if (index.column() != 0)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return row.name;
    case ListRole::Picture:
        return row.picture;
    case ListRole::FileName:
        // An empty fileName falls back to the name, so a row named "song.mp3" is looked up by that
        // name.
        return row.fileName.isEmpty() ? row.name : row.fileName;
    case ListRole::IsFolder:
        return row.isFolder;
    default:
        return {};
    }
}

QVariant CListRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_titles.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_titles[section];
    if (role == Qt::TextAlignmentRole && section < m_alignments.size())
        return m_alignments[section];
    return {};
}
