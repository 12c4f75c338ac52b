/*
 * Turns every notifier callback into a text line in one list guarded by m_lock, except received
 * bytes, which are summed. Record appends and signals m_changed, so that WaitFor can block a test
 * thread until a line has appeared enough times. Readers take copies under the lock, and the
 * progress hook runs outside it.
 */
#include "NoticeRecorder.h"

void CNoticeRecorder::Record(const QString& line)
{
    {
        std::lock_guard lock(m_lock);
        m_lines.append(line);
    }
    // The notify comes after the lock is released, and WaitFor rechecks its count on every wake.
    m_changed.notify_all();
}

void CNoticeRecorder::OnTransferProgress(double step)
{
    // Six decimals: step 0.245 is recorded as "progress 0.245000".
    Record(QStringLiteral("progress ") + QString::number(step, 'f', 6));
    std::function<void(double)> hook;
    {
        std::lock_guard lock(m_lock);
        // The hook is copied under the lock and called outside it, so a hook that calls back into
        // the recorder does not block on the non-recursive m_lock.
        hook = m_progressHook;
    }
    if (hook)
        hook(step);
}

void CNoticeRecorder::SetProgressHook(std::function<void(double step)> hook)
{
    std::lock_guard lock(m_lock);
    m_progressHook = std::move(hook);
}

void CNoticeRecorder::OnRegistrationError(const QString& text)
{
    Record(QStringLiteral("registrationError ") + text);
}

void CNoticeRecorder::OnNamesReplaced(const QStringList& originals, const QStringList& sentAs)
{
    // One line per original; sentAs.value(i) yields an empty name when sentAs is shorter.
    for (qsizetype i = 0; i < originals.size(); ++i)
        Record(QStringLiteral("replaced ") + originals.at(i) + QStringLiteral(" -> ") +
               sentAs.value(i));
}

void CNoticeRecorder::OnFileUnreadable(const QString& path)
{
    Record(QStringLiteral("unreadable ") + path);
}

void CNoticeRecorder::SetHeaderText(const QString& text)
{
    {
        std::lock_guard lock(m_lock);
        // The header is stored before its line is recorded, so a waiter woken by that line already
        // sees it in Header().
        m_header = text;
    }
    Record(QStringLiteral("header ") + text);
}

void CNoticeRecorder::RefreshFileList()
{
    Record(QStringLiteral("refreshFileList"));
}

void CNoticeRecorder::RefreshCategories()
{
    Record(QStringLiteral("refreshCategories"));
}

void CNoticeRecorder::RemoveDeletedItem(CDeviceCategory category, const QString& name)
{
    // The category appears as its index, as in "deleted 2 notes.txt".
    Record(QStringLiteral("deleted %1 %2").arg(category.Index()).arg(name));
}

void CNoticeRecorder::OnLinkError(LinkError error)
{
    Record(QStringLiteral("linkError %1").arg(int(error)));
}

void CNoticeRecorder::ExploreFolder(const QString& folder)
{
    Record(QStringLiteral("explore ") + folder);
}

void CNoticeRecorder::OnItemsRefused(const QStringList& items)
{
    // An empty list records "refused " with nothing after it.
    Record(QStringLiteral("refused ") + items.join(u'|'));
}

void CNoticeRecorder::OnBytesReceived(qint64 bytes)
{
    std::lock_guard lock(m_lock);
    // No notify, since no waiter watches the byte sum.
    m_bytesReceived += bytes;
}

qint64 CNoticeRecorder::BytesReceived() const
{
    std::lock_guard lock(m_lock);
    return m_bytesReceived;
}

void CNoticeRecorder::OnRequestDone()
{
    Record(QStringLiteral("requestDone"));
}

QStringList CNoticeRecorder::Lines() const
{
    std::lock_guard lock(m_lock);
    return m_lines;
}

QStringList CNoticeRecorder::Lines(const QString& prefix) const
{
    QStringList matching;
    // Filters a copy, so m_lock is not held while comparing.
    for (const QString& line : Lines()) {
        if (line.startsWith(prefix))
            matching.append(line);
    }
    return matching;
}

int CNoticeRecorder::Count(const QString& line) const
{
    // Counts only lines exactly equal to line, not prefixes.
    return int(Lines().count(line));
}

bool CNoticeRecorder::WaitFor(const QString& line, int times,
                              std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_lock);
    // The predicate is checked before any wait, so an already recorded line returns true at once;
    // false means the timeout passed first.
    return m_changed.wait_for(lock, timeout, [&] { return m_lines.count(line) >= times; });
}

QString CNoticeRecorder::Header() const
{
    std::lock_guard lock(m_lock);
    return m_header;
}

void CNoticeRecorder::Clear()
{
    std::lock_guard lock(m_lock);
    // The header and the progress hook are kept.
    m_lines.clear();
    m_bytesReceived = 0;
}
