/*
 * Shows the handheld's files by category: a type selector on the left, and beside it either the
 * file list or connection help. Attach wires in a session and its notices and starts a timer. On
 * each tick the timer asks the session for a fresh listing, and the notices' answers refresh the
 * counts and rows while keeping the selection and scroll place. Download, delete and address-book
 * import each start through BeginRequest, which stops the timer until OnRequestDone starts it
 * again. Status text and busy changes go out as signals for the window to show.
 */
#include "iPhoneView.h"

#include "ConnectHelp.h"
#include "DeviceRows.h"
#include "DownloadLocation.h"
#include "LinkNotices.h"
#include "PaneFonts.h"
#include "PaneHeader.h"
#include "UserSeam.h"
#include "controls/Artwork.h"
#include "controls/ListRowsModel.h"
#include "controls/iPhoneListCtrl.h"
#include "controls/iPhoneTypeCtrl.h"
#include "protocol/Codec.h"
#include "protocol/SyncSession.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHostInfo>
#include <QLabel>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("Satchel");
// The selector's strip at the left; the list takes the rest.
constexpr int kSelectorWidth = 135;
// The width of the selector's single column, inside the strip's 135 pixels.
constexpr int kSelectorColumn = 100;
// The port named in the connection help when no session gives a listening port.
constexpr quint16 kDefaultPort = 6698;

} // namespace

CiPhoneView::CiPhoneView(IPaneCommands& shared, IUserSeam& seam, QWidget* parent,
                         std::chrono::milliseconds refreshPeriod)
    : QWidget(parent), m_shared(shared), m_seam(seam)
{
    setAccessibleName(QStringLiteral("Files present on iPhone"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    m_header = new CPaneHeader(QStringLiteral("Files present on iPhone"), this);
    // The lists must exist before the layouts below place them.
    CreateLists();

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(m_categoryList);
    body->addWidget(m_body, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addLayout(body, 1);

    // A click anywhere in the pane makes it the active pane; the focus goes to what it shows.
    setFocusPolicy(Qt::StrongFocus);
    // At first the list takes the pane's focus; ShowConnectHelp moves the proxy to whichever page
    // it shows.
    setFocusProxy(m_fileList);
    setTabOrder(m_categoryList, m_body);

    // The timer is only set up here. Attach starts it when a session is given.
    m_refreshTimer.setInterval(refreshPeriod);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] {
        // The listing is read on the link's worker; it answers through the notices.
        if (m_session)
            m_session->StartRefresh();
        // This computer's addresses may have changed since the help was written.
        if (!IsDeviceConnected())
            ShowConnectHelp();
    });
    // With no session yet, every category shows a count of 0.
    RefreshCategories();
    ShowConnectHelp();
}

CiPhoneView::~CiPhoneView() = default;

void CiPhoneView::CreateLists()
{
    m_categoryRows = new CListRowsModel(this);
    m_categoryRows->SetColumns({QStringLiteral("      Type")});
    m_categoryList = new CiPhoneTypeCtrl(this);
    m_categoryList->setObjectName(QStringLiteral("categoryList"));
    m_categoryList->setAccessibleName(QStringLiteral("Categories"));
    m_categoryList->setFixedWidth(kSelectorWidth);
    m_categoryList->setFont(PaneFonts::OfCellHeight(17));
    m_categoryList->setModel(m_categoryRows);
    m_categoryList->header()->resizeSection(0, kSelectorColumn);
    connect(m_categoryList, &CiPhoneTypeCtrl::CategoryChanged, this, [this](int index) {
        // The pane's own SelectCategory() comes back here too; it shows the rows itself.
        const auto category = CDeviceCategory::FromIndex(index);
        // This guard stops a selection made by SelectCategory itself from rebuilding the rows a
        // second time.
        if (category && *category != m_category)
            SelectCategory(*category);
    });

    m_body = new QStackedWidget(this);
    m_fileRows = new CListRowsModel(this);
    m_fileRows->SetColumns(
        {QStringLiteral("Name"), QStringLiteral("Size")},
        {int(Qt::AlignLeft | Qt::AlignVCenter), int(Qt::AlignLeft | Qt::AlignVCenter)});
    // The list and the help label are both children of the stack, which shows one of them at a
    // time.
    m_fileList = new CiPhoneListCtrl(m_body);
    m_fileList->setObjectName(QStringLiteral("fileList"));
    m_fileList->setAccessibleName(QStringLiteral("Files present on iPhone"));
    m_fileList->setModel(m_fileRows);
    connect(m_fileList, &CiPhoneListCtrl::DownloadRequested, this, &CiPhoneView::StartDownload);
    connect(m_fileList, &CiPhoneListCtrl::DeleteRequested, this, &CiPhoneView::StartDelete);

    m_connectHelp = new QLabel(m_body);
    m_connectHelp->setObjectName(QStringLiteral("connectHelp"));
    m_connectHelp->setAccessibleName(QStringLiteral("How to connect a handheld"));
    m_connectHelp->setAlignment(Qt::AlignCenter);
    m_connectHelp->setWordWrap(true);
    m_connectHelp->setMargin(12);
    // The address is there to be copied.
    m_connectHelp->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                           Qt::TextSelectableByKeyboard);
    QPalette grey = m_connectHelp->palette();
    grey.setColor(QPalette::WindowText, QColor(90, 90, 90));
    m_connectHelp->setPalette(grey);

    m_body->addWidget(m_fileList);
    m_body->addWidget(m_connectHelp);
}

void CiPhoneView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // At the first real size: "Name" takes half the list and 150 more, "Size" the rest.
    if (m_columnsSized || width() <= kSelectorWidth)
        return;
    m_columnsSized = true;
    const int width = this->width() - kSelectorWidth;
    m_fileList->header()->resizeSection(0, width / 2 + 150);
    m_fileList->header()->resizeSection(1, width / 2);
    m_fileList->FitLastColumn();
}

void CiPhoneView::Attach(CSyncSession* session, CLinkNotices* notices)
{
    // Every earlier connection from the old notices to this pane is dropped, so that re-attaching
    // does not deliver each notice twice.
    if (m_notices)
        disconnect(m_notices, nullptr, this, nullptr);
    m_session = session;
    m_notices = notices;
    if (notices) {
        connect(notices, &CLinkNotices::HeaderTextChanged, this, &CiPhoneView::SetHeaderText);
        connect(notices, &CLinkNotices::FileListRefreshed, this, &CiPhoneView::RefreshFileList);
        connect(notices, &CLinkNotices::CategoriesRefreshed, this, &CiPhoneView::RefreshCategories);
        // The link has taken the item out of the catalogue: the list follows it.
        connect(notices, &CLinkNotices::ItemDeleted, this, &CiPhoneView::RefreshFileList);
        connect(notices, &CLinkNotices::FolderArrived, this, &CiPhoneView::OnFolderArrived);
        connect(notices, &CLinkNotices::BytesReceived, this, &CiPhoneView::OnBytesReceived);
        connect(notices, &CLinkNotices::RequestDone, this, &CiPhoneView::OnRequestDone);
        notices->SetBoxOwner(this);
    }
    if (session) {
        RefreshCategories();
        // A new session starts the list afresh, with no kept selection or scroll place.
        ShowNames(CatalogueNames(), false);
        ShowConnectHelp();
        m_refreshTimer.start();
    } else {
        // Without a session the timer stops, and the listing is not asked for again.
        m_refreshTimer.stop();
    }
}

QStringList CiPhoneView::ShownNames() const
{
    QStringList names;
    names.reserve(m_fileRows->RowCount());
    for (int row = 0; row < m_fileRows->RowCount(); ++row)
        names.append(m_fileRows->Row(row).name);
    return names;
}

void CiPhoneView::SetHeaderText(const QString& text)
{
    // An unchanged header text neither touches the header nor checks the connection again.
    if (text == m_headerText)
        return;
    m_headerText = text;
    m_header->SetRightText(text);
    ShowConnectHelp();
}

void CiPhoneView::ShowConnectHelp()
{
    QWidget* shown = m_fileList;
    if (!IsDeviceConnected()) {
        // A missing session, or a port of 0, falls back to the default port.
        const quint16 listening = m_session ? m_session->ListeningPort() : 0;
        const QString help =
            ConnectHelp::Text(QHostInfo::localHostName(), ConnectHelp::LocalAddresses(),
                              listening ? listening : kDefaultPort);
        // The text is set only when it changes, so that a selection made in the label to copy the
        // address is not reset on every tick.
        if (help != m_connectHelp->text())
            m_connectHelp->setText(help);
        shown = m_connectHelp;
    }
    // When the page is already shown, the focus is left as it is.
    if (m_body->currentWidget() == shown)
        return;
    // The pane's focus goes to what is shown (F6 lands there), and stays in the pane when
    // what is shown changes under it.
    const bool hadFocus = m_body->currentWidget() && m_body->currentWidget()->hasFocus();
    m_body->setCurrentWidget(shown);
    setFocusProxy(shown);
    if (hadFocus)
        shown->setFocus(Qt::OtherFocusReason);
}

void CiPhoneView::RefreshCategories()
{
    QList<CListRow> rows;
    for (const CDeviceCategory category : CDeviceCategory::All()) {
        CListRow row;
        row.name = DeviceRows::CategoryText(
            category, m_session ? m_session->Catalogue().CountInCategory(category.Index()) : 0);
        row.picture = CArtwork::CategoryPicture(category.Index());
        rows.append(row);
    }
    // Once the rows exist, the row count is fixed by the categories. Only the first fill, or a
    // change in the count, takes the path below, which selects m_category anew.
    if (m_categoryRows->RowCount() == rows.size()) {
        // In place, so that the selection stays where it is.
        for (int i = 0; i < rows.size(); ++i)
            m_categoryRows->SetRow(i, rows[i]);
        return;
    }
    m_categoryRows->SetRows(rows);
    const QModelIndex selected = m_categoryRows->index(m_category.Index(), 0);
    m_categoryList->selectionModel()->setCurrentIndex(
        selected, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_categoryList->scrollTo(selected);
}

QStringList CiPhoneView::CatalogueNames() const
{
    QStringList names;
    if (m_session)
        m_session->Catalogue().GetCategoryEntries(names, m_category.Index());
    return names;
}

void CiPhoneView::RefreshFileList()
{
    RefreshCategories();
    // The names are compared, not only counted: a listing that renames an item without
    // changing the count shows at once.
    const QStringList names = CatalogueNames();
    // An unchanged listing leaves the rows, the selection and the scroll place alone.
    if (names == m_names)
        return;
    ShowNames(names, true);
}

void CiPhoneView::SelectCategory(CDeviceCategory category)
{
    m_category = category;
    const QModelIndex selected = m_categoryRows->index(category.Index(), 0);
    // The current index is set only when it differs. The CategoryChanged it raises returns to the
    // handler, where the equal category is ignored.
    if (m_categoryList->currentIndex() != selected) {
        m_categoryList->selectionModel()->setCurrentIndex(
            selected, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // Picking a category always rebuilds its rows.
    ShowNames(CatalogueNames(), false);
}

void CiPhoneView::ShowNames(const QStringList& names, bool keepPlace)
{
    m_names = names;
    QString selectedName;
    QString topName;
    int scroll = 0;
    // The rows are found again by name after the rebuild, because sorting the new names can move
    // them to other row numbers.
    if (keepPlace) {
        const QModelIndex current = m_fileList->currentIndex();
        if (current.isValid() && m_fileList->selectionModel()->isRowSelected(current.row()))
            selectedName = m_fileRows->Row(current.row()).name;
        const QModelIndex top = m_fileList->indexAt(QPoint(0, 0));
        if (top.isValid())
            topName = m_fileRows->Row(top.row()).name;
        scroll = m_fileList->verticalScrollBar()->value();
    }
    m_fileRows->SetRows(DeviceRows::Rows(DeviceRows::Sorted(names), m_category));
    if (keepPlace) {
        // A selected name that is gone from the new listing leaves nothing selected.
        const int selectedRow = selectedName.isEmpty() ? -1 : m_fileRows->FindName(selectedName);
        if (selectedRow >= 0) {
            m_fileList->selectionModel()->setCurrentIndex(m_fileRows->index(selectedRow, 0),
                                                          QItemSelectionModel::ClearAndSelect |
                                                              QItemSelectionModel::Rows);
        }
        // The row that was at the top stays there; when it went, the scroll position stays.
        const int topRow = topName.isEmpty() ? -1 : m_fileRows->FindName(topName);
        if (topRow >= 0)
            m_fileList->scrollTo(m_fileRows->index(topRow, 0), QAbstractItemView::PositionAtTop);
        else
            m_fileList->verticalScrollBar()->setValue(scroll);
    }
    m_fileList->FitLastColumn();
}

void CiPhoneView::StartDownload(int row)
{
    // A row out of range, for instance from a list that just shrank, is ignored.
    if (!m_session || IsBusy() || row < 0 || row >= m_fileRows->RowCount())
        return;
    // Taken before the dialog: the rows may change while it is open.
    const QString name = m_fileRows->Row(row).fileName;
    const CDeviceCategory category = m_category;
    const QString folder = m_seam.ChooseFolder(this, QStringLiteral("Choose download location"),
                                               DownloadLocation::Start());
    // The request is checked again after the dialog, since another one may have started while the
    // dialog was open.
    if (folder.isEmpty() || IsBusy())
        return;
    DownloadLocation::Remember(folder);
    m_requestName = Codec::DisplayName(name);
    // The status and busy state change only after the session accepts the request.
    if (!BeginRequest(Request::Download, kRequestDownload, category.DevicePath(name), folder))
        return;
    m_meter.Start();
    SetStatusText(CDownloadMeter::StatusText(m_requestName, 0, -1.0));
    Q_EMIT BusyChanged(true);
}

void CiPhoneView::StartDelete(int row)
{
    if (!m_session || IsBusy() || row < 0 || row >= m_fileRows->RowCount())
        return;
    const QString name = m_fileRows->Row(row).fileName;
    const CDeviceCategory category = m_category;
    const QString question = QStringLiteral("Are you sure you want to delete \"") +
                             Codec::DisplayName(name) +
                             QStringLiteral("\" from handheld? This operation cannot be undone");
    if (!m_seam.AskYesNo(this, kTitle, question) || IsBusy())
        return;
    // The deletion is confirmed by the link against this category and name, never a row.
    m_requestName = Codec::DisplayName(name);
    // A deletion sets no status and raises no busy signal; OnRequestDone knows this and leaves the
    // bar alone.
    BeginRequest(Request::Delete, kRequestDelete, category.DevicePath(name), {});
}

void CiPhoneView::OnImportAddressBook()
{
    // Refused before the dialog while any request runs, a deletion included, so that nobody
    // names a file for an import that cannot start.
    if (!m_session || IsBusy())
        return;
    if (!IsDeviceConnected()) {
        m_seam.ShowMessage(this, kTitle,
                           QStringLiteral("Satchel on the device is not connected.\nOpen Satchel "
                                          "on the device to perform import."),
                           IUserSeam::Icon::Stop);
        return;
    }
    const QString path =
        m_seam.ChooseSaveFile(this, QStringLiteral("Import Address Book"),
                              QStringLiteral("CSV Files (*.csv)"), QStringLiteral("csv"));
    if (path.isEmpty() || IsBusy())
        return;
    // Unlike a download, the full path is kept here; OnFolderArrived shows only its file name.
    m_requestName = path;
    if (!BeginRequest(Request::Contacts, kRequestContacts, path, {}))
        return;
    SetStatusText(QStringLiteral("Importing Address Book"));
    Q_EMIT BusyChanged(true);
}

bool CiPhoneView::BeginRequest(Request request, int kind, const QString& first,
                               const QString& second)
{
    // The refresh stays off the back-channel while the request uses it.
    m_refreshTimer.stop();
    // On a refusal the timer resumes and m_request stays unchanged, so the pane does not count as
    // busy.
    if (!m_session->StartRequest(RequestKind(kind), first, second)) {
        m_refreshTimer.start();
        return false;
    }
    m_request = request;
    return true;
}

void CiPhoneView::OnBytesReceived(qint64 bytes)
{
    // Bytes that arrive for a deletion or an import are not counted.
    if (m_request != Request::Download)
        return;
    m_meter.Add(bytes);
    SetStatusText(CDownloadMeter::StatusText(m_requestName, m_meter.Bytes(), m_meter.Rate()));
}

void CiPhoneView::OnFolderArrived(const QString& folder)
{
    // While the user works in another window, a file manager popping up would be in the way:
    // a notification says what arrived and offers to open the folder instead.
    const QWidget* top = window();
    // When no request of this pane is running, or this window is active, the folder opens at once.
    if (m_request == Request::None || (top && top->isActiveWindow())) {
        m_seam.OpenFolder(folder);
        return;
    }
    if (m_request == Request::Download) {
        m_seam.NotifyArrival(QStringLiteral("Download complete"),
                             QStringLiteral("\"%1\" arrived in %2").arg(m_requestName, folder),
                             folder);
    } else if (m_request == Request::Contacts) {
        m_seam.NotifyArrival(QStringLiteral("Address book imported"),
                             QStringLiteral("Saved as \"%1\" in %2")
                                 .arg(QFileInfo(m_requestName).fileName(), folder),
                             folder);
    }
}

void CiPhoneView::OnRequestDone()
{
    if (m_request == Request::None)
        return;
    // Only a download or an import set the status text and the busy state, so only they clear
    // them.
    const bool barBusy = m_request != Request::Delete;
    m_request = Request::None;
    m_requestName.clear();
    if (barBusy) {
        SetStatusText(QString());
        Q_EMIT BusyChanged(false);
    }
    // No listing here: the next tick refreshes.
    if (m_session)
        m_refreshTimer.start();
}

void CiPhoneView::SetStatusText(const QString& text)
{
    // The same text is not signalled twice, since every received chunk calls this with the current
    // figures.
    if (text == m_statusText)
        return;
    m_statusText = text;
    Q_EMIT StatusTextChanged(text);
}
