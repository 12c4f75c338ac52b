#include "DesktopView.h"

#include "DesktopBus.h"
#include "PaneFonts.h"
#include "QueueModel.h"
#include "UserSeam.h"
#include "controls/Artwork.h"
#include "controls/DesktopListCtrl.h"
#include "protocol/CommandWords.h"
#include "protocol/SyncSession.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMimeData>
#include <QPainter>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QColor kHeaderColor(50, 50, 50);
const QColor kPanel(214, 221, 229);
const QColor kHintColor(110, 110, 110);
// A box names this many paths of each kind, and counts the rest.
constexpr int kMostNamed = 12;
// How often the status line of a send changes at most.
constexpr qint64 kStatusPeriodMs = 200;
// The longest the window's thread takes paths at a stretch.
constexpr qint64 kSliceMs = 20;

// A dropped path as the file manager sent it, decoded: empty when its bytes are no text in
// the file system's encoding, so that decoding them would name another file or none.
QString FaithfulLocalPath(const QUrl& url, QString* shown)
{
    const QByteArray raw = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    const QString path = QFile::decodeName(raw);
    *shown = path;
    return QFile::encodeName(path) == raw ? path : QString();
}

// A path handed over as text (a file dialog, the command line) that went through a lossy
// decoding carries replacement characters where its bytes were; such a name exists nowhere.
bool Unrepresentable(const QString& path)
{
    if (!path.isValidUtf16())
        return true;
    return path.contains(QChar::ReplacementCharacter) && !QFileInfo(path).exists();
}

QString NamedList(const QStringList& paths)
{
    QStringList lines = paths.mid(0, kMostNamed);
    if (paths.size() > kMostNamed)
        lines.append(QStringLiteral("and %1 more").arg(paths.size() - kMostNamed));
    return lines.join(u'\n');
}

} // namespace

CDesktopView::CDesktopView(IPaneCommands& shared, QWidget* parent)
    : QWidget(parent), m_shared(shared), m_titleFont(PaneFonts::OfCellHeight(16)),
      m_hintFont(PaneFonts::OfCellHeight(18, QFont::Bold)), m_model(new CQueueModel(this))
{
    setObjectName(QStringLiteral("desktopPane"));
    setAccessibleName(kTitle);
    setAccessibleDescription(kHint);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_clock.start();

    m_fileList = new CDesktopListCtrl(this);
    m_fileList->setObjectName(QStringLiteral("fileList"));
    m_fileList->setAccessibleName(kTitle);
    m_fileList->setModel(m_model);
    // Drops on the list are the pane's.
    m_fileList->setAcceptDrops(false);
    m_fileList->viewport()->setAcceptDrops(false);
    m_fileList->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, kHeaderHeight, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_fileList, 1);

    connect(m_model, &QAbstractItemModel::rowsInserted, this, &CDesktopView::UpdateListShown);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &CDesktopView::UpdateListShown);
    connect(m_model, &QAbstractItemModel::modelReset, this, &CDesktopView::UpdateListShown);
    connect(m_fileList, &CDesktopListCtrl::RemoveEntryRequested, this,
            [this](int row, bool) { RemoveEntry(row); });
    connect(m_fileList, &CDesktopListCtrl::ExploreEntryRequested, this,
            &CDesktopView::ExploreEntry);
}

CDesktopView::~CDesktopView()
{
    Attach(nullptr);
}

void CDesktopView::Attach(CSyncSession* session)
{
    if (session != m_session)
        m_pendingAdds.clear();
    m_session = session;
    m_model->SetQueue(session ? &session->Queue() : nullptr);
}

bool CDesktopView::HintShown() const
{
    return m_fileList->isHidden();
}

void CDesktopView::UpdateListShown()
{
    const bool empty = m_model->RowCount() == 0;
    if (empty == m_fileList->isHidden())
        return;
    if (empty) {
        // The hint's place keeps the keyboard focus in the pane.
        const bool hadFocus = m_fileList->hasFocus();
        m_fileList->hide();
        if (hadFocus)
            setFocus(Qt::OtherFocusReason);
    } else {
        // The name column takes half the width and 210 pixels; the size column the rest.
        m_fileList->header()->resizeSection(0, width() / 2 + 210);
        m_fileList->show();
        m_fileList->FitLastColumn();
        if (hasFocus())
            m_fileList->setFocus(Qt::OtherFocusReason);
    }
    update();
}

int CDesktopView::AddPaths(const QStringList& paths, const QStringList& unrepresentable, bool send)
{
    if (!m_session)
        return 0;
    CPendingAdd batch;
    batch.paths = paths;
    batch.send = send;
    batch.badNames = unrepresentable;
    m_pendingAdds.append(batch);
    // Behind a list still being taken: its turn comes, in order.
    if (m_pendingAdds.size() > 1)
        return 0;
    return ContinueAdding();
}

int CDesktopView::ContinueAdding()
{
    if (m_pendingAdds.isEmpty() || !m_session)
        return 0;
    CPendingAdd& batch = m_pendingAdds.first();
    QElapsedTimer slice;
    slice.start();
    int added = 0;
    while (batch.next < batch.paths.size()) {
        // Ten thousand paths take longer than the window may stand still: it goes on between
        // slices.
        if ((batch.next & 63) == 0 && slice.elapsed() >= kSliceMs)
            break;
        const QString& path = batch.paths[batch.next++];
        if (Unrepresentable(path)) {
            batch.badNames.append(path);
            continue;
        }
        // Looked up, never opened: opening a FIFO or a device would wait for a writer.
        const QFileInfo info(path);
        if (!info.exists())
            batch.missing.append(path);
        else if (!info.isFile() && !info.isDir())
            batch.special.append(path);
        else if (info.isFile() && info.size() > Wire::kLargestFileSize)
            batch.tooLarge.append(path);
        else if (m_session->Queue().Add(path))
            ++added;
        // A name already queued (in any case) is refused without a word.
    }
    m_model->Sync();
    if (batch.send)
        StartTransfer();
    if (batch.next < batch.paths.size()) {
        // A timer, not a posted call: the window paints and serves its own timers between
        // slices.
        QTimer::singleShot(1, this, &CDesktopView::ContinueAdding);
        return added;
    }

    QStringList sections;
    if (!batch.special.isEmpty())
        sections.append(QStringLiteral("Only files and folders can be sent. These were not "
                                       "added:\n") +
                        NamedList(batch.special));
    if (!batch.tooLarge.isEmpty())
        sections.append(QStringLiteral("The handheld takes files of up to 2 GB. These are larger "
                                       "and were not added:\n") +
                        NamedList(batch.tooLarge));
    if (!batch.badNames.isEmpty())
        sections.append(QStringLiteral("These names are not valid in this system's file-name "
                                       "encoding and were not added:\n") +
                        NamedList(batch.badNames));
    if (!batch.missing.isEmpty())
        sections.append(QStringLiteral("These could not be found and were not added:\n") +
                        NamedList(batch.missing));
    m_pendingAdds.removeFirst();
    if (!m_pendingAdds.isEmpty())
        QTimer::singleShot(0, this, &CDesktopView::ContinueAdding);
    if (!sections.isEmpty())
        IUserSeam::Current().ShowMessage(window(), QStringLiteral("Satchel"),
                                         sections.join(QStringLiteral("\n\n")),
                                         IUserSeam::Icon::Stop);
    return added;
}

void CDesktopView::StartTransfer()
{
    if (m_session)
        m_session->StartTransfer();
}

void CDesktopView::RemoveEntry(int row)
{
    const QString path = m_model->PathAt(row);
    if (!m_session || path.isEmpty())
        return;
    // By path, so that exactly this entry stays unsent, whichever row it is in and whatever
    // the link is sending meanwhile.
    m_session->RemoveQueued(path);
    m_model->Sync();
}

void CDesktopView::ExploreEntry(int row)
{
    const QString path = m_model->PathAt(row);
    if (!path.isEmpty())
        DesktopBus::ShowItem(path, this);
}

void CDesktopView::OnTransferProgress(double step)
{
    m_fileList->SetProgressStep(step);
    if (step == 0.0 && m_status.IsActive()) {
        m_status.Clear();
        PublishTransferText();
    }
}

void CDesktopView::OnEntryBytes(const QString& entry, qint64 done, qint64 total)
{
    const qint64 now = m_clock.elapsed();
    const bool begins = done == 0 || !m_status.IsActive();
    if (begins)
        m_status.Begin(QFileInfo(QDir::cleanPath(entry)).fileName(), total, now);
    m_status.Update(done, now);
    // A line that changes a few times a second can be read; three hundred times a file it
    // only costs the send its paints.
    if (begins || now - m_lastPublished >= kStatusPeriodMs)
        PublishTransferText();
}

void CDesktopView::OnQueuePassEnded(const QStringList& delivered)
{
    if (m_status.IsActive()) {
        m_status.Clear();
        PublishTransferText();
    }
    // Someone at the window sees the list empty itself; someone elsewhere is told.
    if (delivered.isEmpty() || window()->isActiveWindow())
        return;
    DesktopBus::Notify(QStringLiteral("Sent to the handheld"), DeliveredText(delivered));
}

QString CDesktopView::DeliveredText(const QStringList& delivered)
{
    const auto name = [](const QString& path) {
        return QStringLiteral("\"%1\"").arg(QFileInfo(path).fileName());
    };
    switch (delivered.size()) {
    case 0:
        return {};
    case 1:
        return QStringLiteral("%1 reached the handheld.").arg(name(delivered[0]));
    case 2:
        return QStringLiteral("%1 and %2 reached the handheld.")
            .arg(name(delivered[0]), name(delivered[1]));
    default:
        return QStringLiteral("%1 and %2 more items reached the handheld.")
            .arg(name(delivered[0]))
            .arg(delivered.size() - 1);
    }
}

void CDesktopView::PublishTransferText()
{
    m_lastPublished = m_clock.elapsed();
    Q_EMIT TransferTextChanged(m_status.Text(), m_status.Permille());
}

void CDesktopView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!m_fileList->isHidden())
        m_fileList->FitLastColumn();
}

void CDesktopView::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.fillRect(0, 0, width(), kHeaderHeight, kHeaderColor);
    painter.setFont(m_titleFont);
    painter.setPen(Qt::white);
    painter.drawText(QRect(5, 0, width() - 5, kHeaderHeight),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, kTitle);
    if (!HintShown())
        return;

    // The empty queue: the picture in the middle of the list's place, the hint over it.
    const int w = width();
    const int h = height() - kHeaderHeight;
    painter.fillRect(0, kHeaderHeight, w, h, kPanel);
    const int left = int(w / 2.0 - 131.5);
    const int top = std::max(h / 2 - 70, kHeaderHeight);
    painter.drawPixmap(QPoint(left, top),
                       CArtwork::Pixmap(CArtwork::EmptyQueue, devicePixelRatioF()));
    painter.setFont(m_hintFont);
    painter.setPen(kHintColor);
    painter.drawText(QRect(w / 2 - 175, h / 2 + 10, w - (w / 2 - 175), h),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, kHint);
}

void CDesktopView::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CDesktopView::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CDesktopView::dropEvent(QDropEvent* event)
{
    QStringList paths;
    QStringList unrepresentable;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (!url.isLocalFile())
            continue;
        QString shown;
        const QString path = FaithfulLocalPath(url, &shown);
        if (path.isEmpty())
            unrepresentable.append(shown);
        else
            paths.append(path);
    }
    event->acceptProposedAction();
    AddPaths(paths, unrepresentable, true);
}
