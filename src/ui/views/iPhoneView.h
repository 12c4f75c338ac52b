#pragma once

#include "DownloadMeter.h"
#include "PaneCommands.h"
#include "store/DeviceCategory.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <chrono>

class CiPhoneListCtrl;
class CiPhoneTypeCtrl;
class CLinkNotices;
class CListRowsModel;
class CPaneHeader;
class CSyncSession;
class IUserSeam;
class QLabel;
class QStackedWidget;

// The device pane, "Files present on iPhone": the handheld's items of one category at a time,
// the category selector with the counts at the left, the connection text in the header. From
// here the user downloads an item into a folder of their choice, deletes one on the handheld,
// and (through the bottom bar) imports the address book. The listing is refreshed every
// 4000 ms on the link's workers, paused while a request runs; one request at a time. While no
// handheld is connected, the list's place says how to connect one.
class CiPhoneView final : public QWidget, public IPaneCommands
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CiPhoneView)
public:
    static constexpr std::chrono::milliseconds kRefreshPeriod{4000};

    // shared: the handling of the menu commands that both panes share. seam: the boxes,
    // questions, dialogs, folders and notifications the pane shows.
    CiPhoneView(IPaneCommands& shared, IUserSeam& seam, QWidget* parent = nullptr,
                std::chrono::milliseconds refreshPeriod = kRefreshPeriod);
    ~CiPhoneView() override;

    // Works through session (its catalogue and requests) and listens to notices, which must
    // be the session's device notifier; starts the refresh timer. Attach(nullptr, nullptr)
    // lets go of both and stops the timer: done before the session goes at shutdown.
    void Attach(CSyncSession* session, CLinkNotices* notices);

    QString HeaderText() const { return m_headerText; }
    // A handheld is connected while the header carries the connection text.
    bool IsDeviceConnected() const { return !m_headerText.isEmpty(); }
    // A request (download, import or deletion) is running.
    bool IsBusy() const { return m_request != Request::None; }
    bool IsRefreshTimerRunning() const { return m_refreshTimer.isActive(); }
    QString StatusText() const { return m_statusText; }
    CDeviceCategory Category() const { return m_category; }
    // The names as the list shows them, in order.
    QStringList ShownNames() const;

    CiPhoneListCtrl* FileList() const { return m_fileList; }
    CiPhoneTypeCtrl* CategoryList() const { return m_categoryList; }
    QLabel* ConnectHelpLabel() const { return m_connectHelp; }
    CPaneHeader* Header() const { return m_header; }

    // What the selector and the list's actions do.
    void SelectCategory(CDeviceCategory category);
    // Asks for a folder, then downloads the item of row into it.
    void StartDownload(int row);
    // Asks whether to delete the item of row, then deletes it on the handheld.
    void StartDelete(int row);

    void OnAddFiles() override { m_shared.OnAddFiles(); }
    void OnSetPassword() override { m_shared.OnSetPassword(); }
    void OnUserGuide() override { m_shared.OnUserGuide(); }

public Q_SLOTS:
    void SetHeaderText(const QString& text);
    // The bottom bar's "Import Address Book": refused while a request runs, a box when no
    // handheld is connected, else the save dialog and the request.
    void OnImportAddressBook();

Q_SIGNALS:
    // For the bottom bar: its status line ("Downloading "name"", "Importing Address Book",
    // empty when idle) and its busy mark (a download or import runs).
    void StatusTextChanged(const QString& text);
    void BusyChanged(bool busy);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Request
    {
        None,
        Download,
        Contacts,
        Delete
    };

    void CreateLists();
    void RefreshCategories();
    void RefreshFileList();
    QStringList CatalogueNames() const;
    // Shows names (as the catalogue holds them); keepPlace keeps the selected row and the
    // scroll position on the same names where they are still there.
    void ShowNames(const QStringList& names, bool keepPlace);
    bool BeginRequest(Request request, int kind, const QString& first, const QString& second);
    void OnFolderArrived(const QString& folder);
    void OnBytesReceived(qint64 bytes);
    void OnRequestDone();
    void SetStatusText(const QString& text);
    void ShowConnectHelp();

    IPaneCommands& m_shared;
    IUserSeam& m_seam;
    CSyncSession* m_session = nullptr;
    QPointer<CLinkNotices> m_notices;

    CPaneHeader* m_header;
    CiPhoneTypeCtrl* m_categoryList;
    CListRowsModel* m_categoryRows;
    QStackedWidget* m_body;
    CiPhoneListCtrl* m_fileList;
    CListRowsModel* m_fileRows;
    QLabel* m_connectHelp;
    QTimer m_refreshTimer;

    QString m_headerText;
    CDeviceCategory m_category = CDeviceCategory::Documents;
    QStringList m_names; // the shown category's names as last taken from the catalogue
    Request m_request = Request::None;
    QString m_requestName; // the item downloaded, or the file the address book goes to
    CDownloadMeter m_meter;
    QString m_statusText;
    bool m_columnsSized = false;
};
