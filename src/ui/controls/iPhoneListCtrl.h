#pragma once

#include "ColoredListCtrl.h"

// The list of the handheld's items in one category: striped rows with the icons "Download…"
// (right) and "Delete from handheld" (left).
class CiPhoneListCtrl final : public CColoredListCtrl
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CiPhoneListCtrl)
public:
    explicit CiPhoneListCtrl(QWidget* parent = nullptr);

Q_SIGNALS:
    void DownloadRequested(int row);
    // The delete icon, the menu or Delete on row; the pane asks before it deletes.
    void DeleteRequested(int row);

protected:
    void RunAction(Zone zone, int row) override;
};
