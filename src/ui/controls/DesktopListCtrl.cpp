#include "DesktopListCtrl.h"

#include "Artwork.h"
#include "RowPainter.h"

#include <QHeaderView>
#include <cmath>

namespace {

CColoredRowDelegate::CStyle DesktopStyle()
{
    CColoredRowDelegate::CStyle style;
    style.striped = true;
    style.rightAction = CArtwork::Remove;
    style.leftAction = CArtwork::ShowInFolder;
    return style;
}

} // namespace

CDesktopListCtrl::CDesktopListCtrl(QWidget* parent)
    : CColoredListCtrl(DesktopStyle(), Qt::white,
                       {{{Zone::Left, tr("Show in folder"), CArtwork::ShowInFolder},
                         {Zone::Right, tr("Remove from queue"), CArtwork::Remove}},
                        Zone::Right},
                       parent)
{
    connect(header(), &QHeaderView::sectionResized, this, &CDesktopListCtrl::KeepColumnWidth);
}

void CDesktopListCtrl::KeepColumnWidth(int logical, int oldSize, int newSize)
{
    Q_UNUSED(oldSize);
    // Whoever asks (a drag of the divider or the program itself), the name column keeps 350
    // pixels and the size column 150.
    const int least = logical == 0 ? kMinNameWidth : logical == 1 ? kMinSizeWidth : 0;
    if (newSize < least)
        header()->resizeSection(logical, least);
}

int CDesktopListCtrl::ClampedBarRight() const
{
    // n steps of 300 / n add up to a hair below 300 for some n: that hair must not cost the
    // bar its last pixel.
    return qMin(int(std::trunc(m_progressPos + 1e-6)), RowPainter::kBarEnd);
}

void CDesktopListCtrl::SetProgressStep(double step)
{
    if (!std::isfinite(step))
        return;
    if (step == 0.0) {
        m_progressPos = RowPainter::kBarStart;
        m_progressStep = 0.0;
        Delegate().SetBarRight(-1);
        header()->setSectionResizeMode(QHeaderView::Interactive);
        viewport()->update(RowRect(0));
        return;
    }
    const bool fresh = m_progressPos == RowPainter::kBarStart;
    const int before = Delegate().BarRight();
    if (m_progressStep == 0.0)
        header()->setSectionResizeMode(QHeaderView::Fixed);
    m_progressStep = step;
    m_progressPos += step;
    const int right = ClampedBarRight();
    Delegate().SetBarRight(right);

    const QRect row = RowRect(0);
    m_progressRect = row.isNull() ? QRect() : RowPainter::ProgressBox(row);
    if (fresh || before < 0) {
        // The texts of row 0 move up to make room for the bar: the whole row is drawn anew,
        // with the white track.
        viewport()->update(row);
    } else if (right != before) {
        // A step repaints the bar's box only, and nothing when the bar did not grow.
        viewport()->update(m_progressRect);
    }
}

void CDesktopListCtrl::RunAction(Zone zone, int row)
{
    if (zone == Zone::Right) {
        const bool cancel = row == 0 && TransferShown();
        Q_EMIT RemoveEntryRequested(row, cancel);
        viewport()->update();
    } else if (zone == Zone::Left) {
        Q_EMIT ExploreEntryRequested(row);
    }
}
