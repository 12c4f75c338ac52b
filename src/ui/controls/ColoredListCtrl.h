#pragma once

#include "ColoredRowDelegate.h"

#include <QColor>
#include <QElapsedTimer>
#include <QList>
#include <QTreeView>

// The base of the program's lists: a tree view without root decoration over any model that
// speaks the roles of ListRoles.h, with uniform 30-pixel rows painted whole by
// CColoredRowDelegate (stripes or a plain fill, the selection gradient, the row icon, two
// texts cut with an ellipsis). File lists add two action icons at each row's right end that
// act as buttons; the derived controls say what the icons do and turn them into signals, and
// offer the same actions as tooltips, in a context menu and on the Delete key.
class CColoredListCtrl : public QTreeView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CColoredListCtrl)
public:
    enum class Zone
    {
        None,
        Left,
        Right
    };

    // Stretches the last column to the control's right edge (never narrower than its
    // title). Returns whether it got exactly that width.
    bool FitLastColumn();
    QColor BkColor() const { return m_bkColor; }

    // Where a row is drawn in the viewport: R, T, w0 + w1, 30.
    QRect RowRect(int row) const;
    // The action zone under a viewport point, and the row it belongs to. Only rows that show
    // their action icons (a name and a second text) have zones.
    Zone ZoneAt(const QPoint& point, int* row = nullptr) const;
    // The text of an action (its tooltip and menu entry); empty when the list has none.
    QString ActionText(Zone zone) const;

protected:
    struct CAction
    {
        Zone zone;
        QString text;
        int picture; // CArtwork::Id
    };
    struct CActions
    {
        QList<CAction> menuOrder; // as the context menu lists them
        Zone deleteKey = Zone::None;
    };

    CColoredListCtrl(const CColoredRowDelegate::CStyle& style, const QColor& bkColor,
                     const CActions& actions, QWidget* parent);

    // An action of row ran: a click on its icon, the context menu or the Delete key.
    virtual void RunAction(Zone zone, int row);
    CColoredRowDelegate& Delegate() const { return *m_delegate; }
    bool HasActions() const { return !m_actions.menuOrder.isEmpty(); }
    int RowLeft() const;
    int RowWidth() const;

    void drawRow(QPainter* painter, const QStyleOptionViewItem& options,
                 const QModelIndex& index) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool ShowsActions(int row) const;
    void ShowToolTip(QHelpEvent* event);

    bool IsSecondClick(const QPoint& point);

    CColoredRowDelegate* m_delegate;
    QColor m_bkColor;
    CActions m_actions;
    QElapsedTimer m_lastIconClick;
    QPoint m_lastIconPoint;
};
