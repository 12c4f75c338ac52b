/*
 * Sets up the colored list for the handheld's items, with striped rows, a download icon in the
 * right zone and a remove icon in the left. A clicked zone becomes a signal carrying the row.
 */
#include "iPhoneListCtrl.h"

#include "Artwork.h"

namespace {

CColoredRowDelegate::CStyle DeviceStyle()
{
    CColoredRowDelegate::CStyle style;
    style.striped = true;
    style.rightAction = CArtwork::Download;
    style.leftAction = CArtwork::Remove;
    return style;
}

} // namespace

CiPhoneListCtrl::CiPhoneListCtrl(QWidget* parent)
    : CColoredListCtrl(DeviceStyle(), Qt::white,
                       {{{Zone::Right, tr("Download…"), CArtwork::Download},
                         {Zone::Left, tr("Delete from handheld"), CArtwork::Remove}},
                        Zone::Left},
                       parent)
{
}

void CiPhoneListCtrl::RunAction(Zone zone, int row)
{
    // A zone other than these two emits nothing.
    if (zone == Zone::Right)
        Q_EMIT DownloadRequested(row);
    else if (zone == Zone::Left)
        Q_EMIT DeleteRequested(row);
}
