#include "EmailDlg.h"

#include "UserSeam.h"
#include "protocol/Codec.h"
#include "protocol/SyncSession.h"
#include "store/DataFolder.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QSet>
#include <QTextEdit>

namespace {

const QString kTitle = QStringLiteral("Satchel");
const QString kUntitled = QStringLiteral("Untitled");
const QString kMailSuffix = QStringLiteral(".mail");
const QColor kPanelColour(214, 221, 229);

// Room for " (99).mail" and more below the 255 bytes that a file name may take.
constexpr qsizetype kMaxBaseBytes = 200;

// Positions are kept in dialog units, so that the layout grows with the dialog's font as it
// would on the system it was drawn for: a horizontal unit is a quarter of the font's average
// character width, a vertical unit an eighth of its height.
class CDialogUnits final
{
public:
    explicit CDialogUnits(const QFont& font)
    {
        const QFontMetrics metrics(font);
        const QString alphabet =
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        m_baseX = (metrics.horizontalAdvance(alphabet) / 26 + 1) / 2;
        m_baseY = metrics.height();
    }
    int X(int units) const { return units * m_baseX / 4; }
    int Y(int units) const { return units * m_baseY / 8; }
    QRect Rect(int x, int y, int w, int h) const { return {X(x), Y(y), X(w), Y(h)}; }

private:
    int m_baseX = 6;
    int m_baseY = 13;
};

bool IsAsciiLetterOrDigit(uchar b)
{
    return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

// Every byte that is not an ASCII letter or digit becomes "%" and its value in upper-case hex
// without leading zeros (tab is "%9", space "%20"). With joinLineBreaks, a CR LF pair becomes
// the one line feed "%0A": joined on the bytes, so that a CR before a byte from 0xA0 to 0xAF
// is not mistaken for a line break once both are escaped ("%D%A9").
QByteArray Escape(const QString& text, bool joinLineBreaks)
{
    const QByteArray bytes = Codec::ToAnsi(text);
    QByteArray out;
    out.reserve(bytes.size() * 3);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar b = uchar(bytes.at(i));
        if (IsAsciiLetterOrDigit(b)) {
            out.append(char(b));
        } else if (joinLineBreaks && b == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n') {
            out.append("%0A");
            ++i;
        } else {
            out.append('%');
            out.append(QByteArray::number(b, 16).toUpper());
        }
    }
    return out;
}

// Characters that may not stand in a file name here (/ and NUL) or on the systems the message
// may be copied to later.
bool IsUnsafeInFileName(char16_t c)
{
    return c < 0x20 || c == 0x7F || QStringView(u"/\\:*?\"<>|").contains(QChar(c));
}

QString NameKey(const QString& path)
{
    return QDir::cleanPath(path).section(u'/', -1).toCaseFolded();
}

} // namespace

CEmailDlg::Outbox CEmailDlg::SessionOutbox(CSyncSession& session)
{
    return {[&session] { return session.Queue().Entries(); },
            [&session](const QString& path) { return session.Queue().Add(path); },
            [&session] { session.StartTransfer(); }};
}

CEmailDlg::CEmailDlg(Outbox outbox, QWidget* parent) : QDialog(parent), m_outbox(std::move(outbox))
{
    setWindowTitle(kUntitled);
    setAccessibleName(tr("E-mail message"));
    QPalette panel = palette();
    panel.setColor(QPalette::Window, kPanelColour);
    setPalette(panel);
    setAutoFillBackground(true);

    const CDialogUnits du(font());
    setFixedSize(du.X(455), du.Y(245));

    // Created in tab order: the button first, so that it holds the focus when the dialog opens.
    m_send = new QPushButton(tr("Send Email"), this);
    m_send->setGeometry(du.Rect(15, 19, 44, 52));
    m_send->setDefault(true);
    m_send->setToolTip(tr("Save the message and send it to the handheld's Email folder"));
    m_send->setAccessibleName(tr("Send Email"));

    const auto field = [this, &du](int y, const QString& name) {
        auto* edit = new QLineEdit(this);
        edit->setGeometry(du.Rect(88, y, 360, 14));
        edit->setAccessibleName(name);
        return edit;
    };
    m_to = field(19, tr("To"));
    m_cc = field(37, tr("Cc"));
    m_subject = field(57, tr("Subject"));
    m_subject->installEventFilter(this);

    QPalette black = panel;
    black.setColor(QPalette::WindowText, Qt::black);
    const auto label = [this, &du, &black](const QString& text, QRect rect, QWidget* buddy) {
        auto* caption = new QLabel(text, this);
        caption->setPalette(black);
        // The boxes are sized for the font they were drawn with: in a wider one the text grows
        // to the left, so that it is never cut and never runs into its field.
        rect.setLeft(std::min(rect.left(), rect.right() - caption->sizeHint().width()));
        caption->setGeometry(rect);
        caption->setBuddy(buddy);
    };
    label(tr("To"), du.Rect(78, 22, 8, 8), m_to);
    label(tr("Cc"), du.Rect(77, 40, 8, 8), m_cc);
    label(tr("Subject"), du.Rect(63, 59, 25, 8), m_subject);

    m_body = new QTextEdit(this);
    m_body->setGeometry(du.Rect(7, 90, 441, 131));
    m_body->setAcceptRichText(false);
    m_body->setLineWrapMode(QTextEdit::WidgetWidth);
    m_body->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_body->setAccessibleName(tr("Message"));

    connect(m_send, &QPushButton::clicked, this, &CEmailDlg::OnSend);
    m_send->setFocus();
}

bool CEmailDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_subject && event->type() == QEvent::FocusOut)
        UpdateCaption();
    return QDialog::eventFilter(watched, event);
}

void CEmailDlg::UpdateCaption()
{
    QString subject = m_subject->text();
    // "[*]" in a window title marks where a modified flag goes; doubled, it shows as typed.
    subject.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    setWindowTitle(subject.isEmpty() ? kUntitled : subject);
}

QString CEmailDlg::BodyText() const
{
    // The editor separates paragraphs (and Shift+Enter lines) with its own separators; the
    // message has CR LF there, which the escaping turns into one encoded line feed.
    QString body = m_body->document()->toRawText();
    const QString crlf = QStringLiteral("\r\n");
    body.replace(QChar::ParagraphSeparator, crlf);
    body.replace(QChar::LineSeparator, crlf);
    return body;
}

QByteArray CEmailDlg::MailtoText(const QString& to, const QString& cc, const QString& subject,
                                 const QString& body)
{
    return "mailto:" + Codec::ToAnsi(to) + "?CC=" + Codec::ToAnsi(cc) +
           "&Subject=" + Escape(subject, false) + "&Body=" + Escape(body, true);
}

QString CEmailDlg::FileBaseName(const QString& subject)
{
    QString base;
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < subject.size(); ++i) {
        const QChar c = subject.at(i);
        QString piece(c);
        if (c.isHighSurrogate() && i + 1 < subject.size() && subject.at(i + 1).isLowSurrogate())
            piece.append(subject.at(++i));
        else if (c.isSurrogate() || IsUnsafeInFileName(c.unicode()))
            piece = QStringLiteral("_");
        bytes += piece.toUtf8().size();
        if (bytes > kMaxBaseBytes)
            break;
        base += piece;
    }
    return base;
}

QString CEmailDlg::FreeMailPath(const QString& folder, const QString& base,
                                const QStringList& queued)
{
    QSet<QString> taken;
    for (const QString& path : queued)
        taken.insert(NameKey(path));
    QString name = base + kMailSuffix;
    for (int n = 2; taken.contains(name.toCaseFolded()); ++n)
        name = QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(kMailSuffix);
    return QDir(folder).filePath(name);
}

bool CEmailDlg::SaveMessage(const QString& path, const QByteArray& text)
{
    const QString folder = QFileInfo(path).absolutePath();
    QDir().mkpath(folder);
    QSaveFile file(path);
    // Unbuffered, so that a write cut short by a full disk shows in write()'s count: a buffered
    // one would only fail in the flush inside commit(), which does not stop commit() from
    // putting the cut file in place. Without commit() the partial file is discarded.
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) &&
        file.write(text) == text.size() && file.commit())
        return true;
    IUserSeam::Current().ShowMessage(this, kTitle,
                                     tr("The message could not be saved in %1.\n\n%2")
                                         .arg(QDir::toNativeSeparators(folder), file.errorString()),
                                     IUserSeam::Icon::Stop);
    return false;
}

void CEmailDlg::OnSend()
{
    QString subject = m_subject->text();
    if (subject.isEmpty()) {
        const auto answer = QMessageBox::question(
            this, kTitle, tr("This message has no subject. Are you sure you want to send it?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer != QMessageBox::Yes)
            return;
        subject = kUntitled;
    }
    const QByteArray text = MailtoText(m_to->text(), m_cc->text(), subject, BodyText());
    // A message still waiting for the device keeps its file: a new one with the same subject
    // takes a free name beside it instead of replacing it.
    const QString path = FreeMailPath(GetEmailFolder(), FileBaseName(subject), m_outbox.queued());
    if (!SaveMessage(path, text))
        return;
    if (!m_outbox.addFile(path)) {
        IUserSeam::Current().ShowMessage(
            this, kTitle, tr("The message could not be put on the list of files to send."),
            IUserSeam::Icon::Stop);
        return;
    }
    m_savedPath = path;
    m_outbox.startTransfer();
    accept();
}
