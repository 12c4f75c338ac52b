#pragma once

#include "PaneCommands.h"
#include "TransferStatus.h"

#include <QElapsedTimer>
#include <QFont>
#include <QStringList>
#include <QWidget>

class CDesktopListCtrl;
class CQueueModel;
class CSyncSession;

// The upper pane, "Files ready for transfer": the transfer queue in the desktop list, or, while
// the queue is empty, a picture and the hint to drop files here. Files and folders join the
// queue by a drop or by Add, and each addition starts a queue pass. The pane holds no link
// state: the queue is the session's, and the rows follow it whoever changes it.
class CDesktopView final : public QWidget, public IPaneCommands
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CDesktopView)
public:
    static constexpr int kHeaderHeight = 20;
    static inline const QString kTitle = QStringLiteral("Files ready for transfer");
    static inline const QString kHint =
        QStringLiteral("Drag files here to send them to the handheld");

    // shared: Add, Set Password and User Guide as both panes handle them.
    explicit CDesktopView(IPaneCommands& shared, QWidget* parent = nullptr);
    ~CDesktopView() override;

    // The session whose queue is shown and edited; nullptr lets go of it before it goes.
    void Attach(CSyncSession* session);

    // Queues the paths that can be sent; the others are named in one box (special files,
    // files larger than the handheld takes, names that the file system's encoding cannot hold,
    // paths that do not exist). Duplicate names are refused without a word. unrepresentable:
    // paths already known to be such.
    // A long list is taken in slices between which the window goes on, in order with any
    // other; send starts a queue pass after each slice. Returns how many joined the queue
    // before it returned (all of a short list).
    int AddPaths(const QStringList& paths, const QStringList& unrepresentable = {},
                 bool send = false);
    // Starts a queue pass (one that runs already takes the new entries along).
    void StartTransfer();
    // The user's removal of row: off the queue by its path, and stopped if it is being sent.
    void RemoveEntry(int row);
    // Shows row's file or folder selected in the file manager.
    void ExploreEntry(int row);

    CDesktopListCtrl* FileList() const { return m_fileList; }
    CQueueModel* Model() const { return m_model; }
    // The picture and the hint show exactly while the queue is empty.
    bool HintShown() const;
    QString TransferText() const { return m_status.Text(); }

    // What the link says, on this pane's thread.
    void OnTransferProgress(double step);
    void OnEntryBytes(const QString& entry, qint64 done, qint64 total);
    void OnQueuePassEnded(const QStringList& delivered);

    void OnAddFiles() override { m_shared.OnAddFiles(); }
    void OnSetPassword() override { m_shared.OnSetPassword(); }
    void OnUserGuide() override { m_shared.OnUserGuide(); }

    // The one text of a desktop notification for entries that reached the device.
    static QString DeliveredText(const QStringList& delivered);

Q_SIGNALS:
    // The status line of a send for the bottom bar: empty when nothing is sent; permille of
    // the entry's bytes, or -1 when not known.
    void TransferTextChanged(const QString& text, int permille);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct CPendingAdd
    {
        QStringList paths;
        qsizetype next = 0;
        bool send = false;
        QStringList badNames;
        QStringList special;
        QStringList tooLarge;
        QStringList missing;
    };

    // Takes the next slice of the pending additions; returns how many joined the queue.
    int ContinueAdding();
    void UpdateListShown();
    void PublishTransferText();

    IPaneCommands& m_shared;
    CSyncSession* m_session = nullptr;
    QFont m_titleFont;
    QFont m_hintFont;
    CQueueModel* m_model;
    CDesktopListCtrl* m_fileList;
    CTransferStatus m_status;
    QList<CPendingAdd> m_pendingAdds;
    QElapsedTimer m_clock;
    qint64 m_lastPublished = 0;
};
