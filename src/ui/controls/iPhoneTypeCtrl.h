#pragma once

#include "ColoredListCtrl.h"

// The category selector: one row per category ("Music (3)") with its picture, unstriped on
// the panel colour, in one column that the user cannot resize. It reports a category only
// when a newly selected one differs from the one it reported last (the first always).
class CiPhoneTypeCtrl final : public CColoredListCtrl
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CiPhoneTypeCtrl)
public:
    explicit CiPhoneTypeCtrl(QWidget* parent = nullptr);

    // The first selected row; the row count when none is selected.
    int SelectedCategory() const;

    void setModel(QAbstractItemModel* model) override;
    void setSelectionModel(QItemSelectionModel* selectionModel) override;

Q_SIGNALS:
    void CategoryChanged(int category);

private:
    void OnSelectionChanged(const QItemSelection& selected);

    int m_lastCategory = -1; // none reported yet
};
