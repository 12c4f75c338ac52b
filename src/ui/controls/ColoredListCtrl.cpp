/*
 * Implements a single-selection tree view that paints each row in one delegate call across its
 * first two columns, and treats two zones at a row's right end as action buttons. Presses, double
 * clicks, the Delete key, the context menu and tooltips all find their row through ZoneAt and
 * ShowsActions, which match only rows with a name and a second text. Every action ends in the
 * virtual RunAction, which derived controls override. IsSecondClick keeps the time and point of
 * the last icon press, so the second press of a double click on an icon is swallowed.
 */
#include "ColoredListCtrl.h"

#include "Artwork.h"
#include "RowPainter.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPersistentModelIndex>
#include <QStyleHints>
#include <QToolTip>

CColoredListCtrl::CColoredListCtrl(const CColoredRowDelegate::CStyle& style, const QColor& bkColor,
                                   const CActions& actions, QWidget* parent)
    : QTreeView(parent), m_delegate(new CColoredRowDelegate(style, *this, this)),
      m_bkColor(bkColor), m_actions(actions)
{
    // Rows are painted by m_delegate in one call from drawRow, not cell by cell.
    setItemDelegate(m_delegate);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);

    // Base and AlternateBase both take bkColor, so the viewport fill shows the control's
    // background below the last row and right of the two painted columns.
    QPalette colors = palette();
    colors.setColor(QPalette::Base, m_bkColor);
    colors.setColor(QPalette::AlternateBase, m_bkColor);
    setPalette(colors);
    viewport()->setAutoFillBackground(true);

    // The accessible description names the actions in menu order, joined by " and ". Lists without
    // actions get none.
    QStringList help;
    for (const CAction& action : m_actions.menuOrder)
        help.append(action.text);
    if (!help.isEmpty()) {
        setAccessibleDescription(
            tr("Each row offers %1 in its context menu and on the icons at its right end.")
                .arg(help.join(tr(" and "))));
    }
}

int CColoredListCtrl::RowLeft() const
{
    // Viewport x of the first visual column, so it already includes the horizontal scroll offset;
    // 0 with no columns.
    return header()->count() > 0 ? header()->sectionViewportPosition(header()->logicalIndex(0)) : 0;
}

int CColoredListCtrl::RowWidth() const
{
    // The two columns that the row drawing knows: the name and the second text.
    int width = 0;
    // Only the first two visual columns count. A one-column header gives its one width, and no
    // columns give 0.
    for (int visual = 0; visual < qMin(2, header()->count()); ++visual)
        width += header()->sectionSize(header()->logicalIndex(visual));
    return width;
}

QRect CColoredListCtrl::RowRect(int row) const
{
    // A null rectangle for a row the model does not have.
    if (!model() || row < 0 || row >= model()->rowCount(rootIndex()))
        return {};
    const QRect cell = visualRect(model()->index(row, 0, rootIndex()));
    // Only the cell's top comes from the view. The left edge, width and fixed height come from the
    // header and RowPainter, the same as drawRow paints.
    return QRect(RowLeft(), cell.top(), RowWidth(), RowPainter::kRowHeight);
}

bool CColoredListCtrl::ShowsActions(int row) const
{
    // A row gets zones only if the list has actions, the model has a second column, and both texts
    // of the row are non-empty.
    if (!HasActions() || !model() || model()->columnCount(rootIndex()) < 2)
        return false;
    const QModelIndex name = model()->index(row, 0, rootIndex());
    return !name.data().toString().isEmpty() &&
           !name.siblingAtColumn(1).data().toString().isEmpty();
}

CColoredListCtrl::Zone CColoredListCtrl::ZoneAt(const QPoint& point, int* row) const
{
    const QModelIndex index = indexAt(point);
    if (!index.isValid() || !ShowsActions(index.row()))
        return Zone::None;
    if (row)
        *row = index.row();
    // E is the right end of the two painted columns. Both zones are offsets from it, so they
    // follow column resizes and scrolling.
    const int E = RowLeft() + RowWidth();
    const auto inside = [&](RowPainter::CZone zone) {
        return point.x() >= E + zone.start && point.x() < E + zone.end;
    };
    // The right zone is tested first, so it wins where the two ranges would overlap.
    if (inside(RowPainter::kRightZone))
        return Zone::Right;
    if (inside(RowPainter::kLeftZone))
        return Zone::Left;
    return Zone::None;
}

QString CColoredListCtrl::ActionText(Zone zone) const
{
    for (const CAction& action : m_actions.menuOrder) {
        if (action.zone == zone)
            return action.text;
    }
    return {};
}

void CColoredListCtrl::RunAction(Zone zone, int row)
{
    Q_UNUSED(zone);
    Q_UNUSED(row);
}

void CColoredListCtrl::drawRow(QPainter* painter, const QStyleOptionViewItem& options,
                               const QModelIndex& index) const
{
    // The whole row is painted once, with column 0's index, in a rectangle from RowLeft over both
    // columns, whatever cell rectangle the view passed.
    QStyleOptionViewItem option = options;
    option.rect = QRect(RowLeft(), options.rect.top(), RowWidth(), RowPainter::kRowHeight);
    // Selection and focus flags are rebuilt. The row is selected when column 0 is selected, and
    // focused when the view has focus and this is the current row.
    option.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    const QModelIndex name = index.siblingAtColumn(0);
    if (selectionModel() && selectionModel()->isSelected(name))
        option.state |= QStyle::State_Selected;
    if (hasFocus() && currentIndex().row() == index.row())
        option.state |= QStyle::State_HasFocus;
    m_delegate->paint(painter, option, name);
}

void CColoredListCtrl::mousePressEvent(QMouseEvent* event)
{
    // Lists without actions keep the plain view behaviour.
    if (!HasActions()) {
        QTreeView::mousePressEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    if (!indexAt(point).isValid()) {
        // Below the last row: nothing changes, not even the selection.
        event->accept();
        return;
    }
    int row = -1;
    // Only the left button can hit a zone. Any other button falls through to the view as a normal
    // press.
    const Zone zone = event->button() == Qt::LeftButton ? ZoneAt(point, &row) : Zone::None;
    // IsSecondClick is consulted only for icon presses, so presses elsewhere neither start nor end
    // the double-click window.
    if (zone != Zone::None && IsSecondClick(point)) {
        event->accept();
        return;
    }
    if (zone == Zone::Right) {
        // The right icon acts without selecting its row.
        event->accept();
        RunAction(zone, row);
        return;
    }
    if (zone == Zone::Left) {
        // Selected first, so that the row is marked while the action (which may ask a
        // question) runs.
        QTreeView::mousePressEvent(event);
        RunAction(zone, row);
        return;
    }
    QTreeView::mousePressEvent(event);
}

bool CColoredListCtrl::IsSecondClick(const QPoint& point)
{
    // A double click brings a second press: on an icon it must not act again, since after a
    // removal another row sits under the pointer.
    const bool second =
        m_lastIconClick.isValid() &&
        m_lastIconClick.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval() &&
        (point - m_lastIconPoint).manhattanLength() <=
            QGuiApplication::styleHints()->mouseDoubleClickDistance();
    // A second press resets the timer, so a third quick press counts as a new first click. Any
    // other icon press opens a new window at its own point. For example, with a distance of 4,
    // presses at (100, 10) and then (102, 11) are 3 apart and count as one double click.
    if (second) {
        m_lastIconClick.invalidate();
    } else {
        m_lastIconClick.start();
        m_lastIconPoint = point;
    }
    return second;
}

void CColoredListCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Nor does the double click itself.
    if (HasActions() && ZoneAt(event->position().toPoint()) != Zone::None) {
        event->accept();
        return;
    }
    QTreeView::mouseDoubleClickEvent(event);
}

void CColoredListCtrl::keyPressEvent(QKeyEvent* event)
{
    // Delete is consumed whenever the list maps it to an action, even when nothing runs. The
    // action runs only for a current row that is selected and shows its icons.
    if (event->matches(QKeySequence::Delete) && m_actions.deleteKey != Zone::None) {
        const QModelIndex current = currentIndex();
        if (current.isValid() && selectionModel()->isSelected(current.siblingAtColumn(0)) &&
            ShowsActions(current.row())) {
            RunAction(m_actions.deleteKey, current.row());
        }
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void CColoredListCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    QModelIndex index;
    QPoint where = event->globalPos();
    // A menu opened from the keyboard appears at the centre of the current row's cell; one opened
    // by the mouse appears at the pointer.
    if (event->reason() == QContextMenuEvent::Mouse) {
        index = indexAt(event->pos());
    } else {
        index = currentIndex();
        where = viewport()->mapToGlobal(visualRect(index).center());
    }
    // Ignored events go on to the parent, so empty space and rows without icons get no menu here.
    if (!index.isValid() || !ShowsActions(index.row())) {
        event->ignore();
        return;
    }
    // The rows may be rebuilt while the menu is open (the device list refreshes on a timer):
    // the action then goes to the row where the item is now, or nowhere.
    const QPersistentModelIndex item(index.siblingAtColumn(0));
    QMenu menu(this);
    Zone chosen = Zone::None;
    for (const CAction& action : m_actions.menuOrder) {
        QAction* entry = menu.addAction(CArtwork::Icon(action.picture), action.text);
        // The entry only records its zone. The action runs after exec returns, once the menu is
        // closed; chosen is captured by reference and lives until then.
        connect(entry, &QAction::triggered, this, [&chosen, zone = action.zone] { chosen = zone; });
        // Only the entry for the deleteKey zone shows the Delete shortcut; keyPressEvent handles
        // the key itself.
        if (action.zone == m_actions.deleteKey) {
            entry->setShortcut(QKeySequence::Delete);
            entry->setShortcutVisibleInContextMenu(true);
        }
    }
    menu.exec(where);
    // item.row() gives the row's current position if the model moved it, and nothing runs if the
    // row went away.
    if (chosen != Zone::None && item.isValid())
        RunAction(chosen, item.row());
    event->accept();
}

void CColoredListCtrl::ShowToolTip(QHelpEvent* event)
{
    const QPoint point = event->pos();
    // A zone's action text wins. Otherwise the name is offered only when wider than the name
    // column less 25 pixels: a 200 px column leaves 175 px, so a 180 px name gets a tooltip.
    QString text = ActionText(ZoneAt(point));
    const QModelIndex index = indexAt(point);
    if (text.isEmpty() && index.isValid()) {
        // A name cut by its ellipsis is shown whole.
        const QString name = index.siblingAtColumn(0).data().toString();
        const int room = m_delegate->NameWidth() - 25;
        if (fontMetrics().horizontalAdvance(name) > room)
            text = name;
    }
    // hideText removes a tooltip left from another spot when this point has none.
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPos(), text, viewport());
}

bool CColoredListCtrl::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        ShowToolTip(static_cast<QHelpEvent*>(event));
        // Returning true keeps the view from running its own tooltip handling.
        return true;
    }
    return QTreeView::viewportEvent(event);
}

void CColoredListCtrl::resizeEvent(QResizeEvent* event)
{
    // The base handles the resize first, so the viewport already has its new width.
    QTreeView::resizeEvent(event);
    FitLastColumn();
}

bool CColoredListCtrl::FitLastColumn()
{
    const int count = header()->count();
    if (count == 0)
        return false;
    int others = 0;
    // others sums every visual section except the last.
    for (int visual = 0; visual + 1 < count; ++visual)
        others += header()->sectionSize(header()->logicalIndex(visual));
    const int last = header()->logicalIndex(count - 1);
    // The last section fills the rest, but never drops below its size hint. A 600 px viewport with
    // 500 px of other columns gives it max(100, hint).
    const int width = qMax(viewport()->width() - others, header()->sectionSizeHint(last));
    header()->resizeSection(last, width);
    // False when the section's size after resizing differs from the width asked for.
    return header()->sectionSize(last) == width;
}
