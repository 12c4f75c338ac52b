/*
 * Sets up the category selector: unstriped rows on the panel colour, a fixed header and no
 * horizontal scroll bar. It follows whichever selection model it is given. It emits
 * CategoryChanged only when a newly selected row differs from the last one reported.
 * m_lastCategory starts at -1, so the first report always goes out.
 */
#include "iPhoneTypeCtrl.h"

#include "RowPainter.h"

#include <QHeaderView>

namespace {

CColoredRowDelegate::CStyle SelectorStyle()
{
    CColoredRowDelegate::CStyle style;
    style.striped = false;
    style.plainFill = RowPainter::kPanel;
    return style;
}

} // namespace

CiPhoneTypeCtrl::CiPhoneTypeCtrl(QWidget* parent)
    : CColoredListCtrl(SelectorStyle(), RowPainter::kPanel, {}, parent)
{
    header()->setSectionResizeMode(QHeaderView::Fixed);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void CiPhoneTypeCtrl::setModel(QAbstractItemModel* model)
{
    CColoredListCtrl::setModel(model);
    // Reapplied after each model, so the new model's columns cannot be resized either.
    header()->setSectionResizeMode(QHeaderView::Fixed);
    FitLastColumn();
}

void CiPhoneTypeCtrl::setSelectionModel(QItemSelectionModel* selectionModel)
{
    // Cuts the old selection model's connections, so a replaced model no longer calls
    // OnSelectionChanged.
    if (this->selectionModel())
        disconnect(this->selectionModel(), nullptr, this, nullptr);
    CColoredListCtrl::setSelectionModel(selectionModel);
    if (selectionModel) {
        connect(selectionModel, &QItemSelectionModel::selectionChanged, this,
                &CiPhoneTypeCtrl::OnSelectionChanged);
    }
}

int CiPhoneTypeCtrl::SelectedCategory() const
{
    const int count = model() ? model()->rowCount(rootIndex()) : 0;
    if (!selectionModel())
        return count;
    // Takes the lowest selected row: with rows 4 and 2 selected it gives 2, and with none selected
    // among 5 rows it gives 5.
    int first = count;
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        first = qMin(first, index.row());
    return first;
}

void CiPhoneTypeCtrl::OnSelectionChanged(const QItemSelection& selected)
{
    // Only a row becoming selected counts; losing the selection or moving the focus does not.
    if (selected.isEmpty())
        return;
    const int category = SelectedCategory();
    // Selecting the same category again stays silent.
    if (category == m_lastCategory)
        return;
    m_lastCategory = category;
    Q_EMIT CategoryChanged(category);
}
