#pragma once

#include "ColoredListCtrl.h"

// The list of files ready for transfer: striped rows, the bar of the file being sent drawn
// inside row 0, and per row the icons "Remove from queue" (right) and "Show in folder" (left).
// Its two columns keep at least 350 and 150 pixels, and cannot be resized while a transfer
// is shown.
class CDesktopListCtrl final : public CColoredListCtrl
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CDesktopListCtrl)
public:
    static constexpr int kMinNameWidth = 350;
    static constexpr int kMinSizeWidth = 150;

    explicit CDesktopListCtrl(QWidget* parent = nullptr);

    // Lengthens the bar of row 0 by step pixels; 0 removes it (the next step starts a fresh
    // bar from x = 23). The bar never passes x = 323.
    void SetProgressStep(double step);
    bool TransferShown() const { return m_progressStep != 0.0; }
    // The bar's right end (exclusive) as drawn; -1 while no bar is shown.
    int BarRight() const { return Delegate().BarRight(); }
    // The bar's box in the viewport as last computed.
    QRect ProgressRect() const { return m_progressRect; }

Q_SIGNALS:
    // The remove icon, the menu or Delete on row; cancel: the row's file is being sent.
    void RemoveEntryRequested(int row, bool cancel);
    void ExploreEntryRequested(int row);

protected:
    void RunAction(Zone zone, int row) override;

private:
    void KeepColumnWidth(int logical, int oldSize, int newSize);
    int ClampedBarRight() const;

    QRect m_progressRect;
    double m_progressPos = 23.0;
    double m_progressStep = 0.0;
};
