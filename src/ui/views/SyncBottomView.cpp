#include "SyncBottomView.h"

#include "PaneFonts.h"
#include "controls/Artwork.h"
#include "controls/ColorButton.h"
#include "dialogs/DialogUnits.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QProgressBar>
#include <QToolTip>
#include <algorithm>

namespace {

const QColor kPanel(214, 221, 229);
const QColor kCaption(255, 255, 255);
const QColor kBusyCaption(128, 128, 128);

// The bar was laid out in dialog units of its 8-point font.
QFont BarFont()
{
    QFont font(QStringLiteral("Lucida Sans Unicode"), 8);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

constexpr int kBarUnitsHigh = 25;
// Every button sits 7 units down and is 12 units high; "Add" keeps its place at the left end.
constexpr int kButtonTopUnits = 7;
constexpr int kButtonHeightUnits = 12;
constexpr int kAddLeftUnits = 7;
constexpr int kAddWidthUnits = 37;
// The status line's bar: (135, 25) to (300, 35).
constexpr int kProgressTop = 25;
constexpr int kProgressWidth = 165;
constexpr int kProgressHeight = 10;
// The status text stops short of "Import Address Book".
constexpr int kStatusGap = 8;
// Below this many characters a shortened subject is hard to recognise.
constexpr int kLeastNameChars = 12;

// The status text as it fits in width. A status names its subject in quotes, and a send adds
// figures after it ("Sending "trip" \u2014 41.2 of 317.0 MB, 38.5 MB/s, 7 s left"). A long
// subject is shortened in its middle first; where it would keep fewer than a dozen characters,
// the figures after the amounts give way instead (the speed, then the time left), so that the
// subject stays recognisable on a narrow window.
QString FitStatus(const QString& text, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const qsizetype open = text.indexOf(u'"');
    const qsizetype close = open < 0 ? -1 : text.indexOf(u'"', open + 1);
    if (close <= open + 1)
        return metrics.elidedText(text, Qt::ElideRight, width);
    const QString before = text.left(open + 1);
    const QString name = text.mid(open + 1, close - open - 1);
    const QString separator = QStringLiteral(", ");
    QStringList after = text.mid(close).split(separator);
    const int nameWidth = metrics.horizontalAdvance(name);
    const int leastRoom = std::min(nameWidth, kLeastNameChars * metrics.averageCharWidth());
    int room = width - metrics.horizontalAdvance(before + after.join(separator));
    while (room < leastRoom && after.size() > 1) {
        after.removeAt(1);
        room = width - metrics.horizontalAdvance(before + after.join(separator));
    }
    const QString tail = after.join(separator);
    if (room >= nameWidth)
        return before + name + tail;
    if (room > 2 * metrics.horizontalAdvance(QStringLiteral("M")))
        return before + metrics.elidedText(name, Qt::ElideMiddle, room) + tail;
    return metrics.elidedText(before + name + tail, Qt::ElideRight, width);
}

} // namespace

CSyncBottomView::CSyncBottomView(QWidget* parent) : QWidget(parent), m_statusFont(StatusFont())
{
    setObjectName(QStringLiteral("bottomBar"));
    setAccessibleName(tr("Bottom bar"));
    setAutoFillBackground(true);
    QPalette panel = palette();
    panel.setColor(QPalette::Window, kPanel);
    setPalette(panel);
    const CDialogUnits units(BarFont());
    setFixedHeight(std::max(units.Y(kBarUnitsHigh), kProgressTop + kProgressHeight + 2));

    m_addButton =
        new CColorButton(kCaption, QStringLiteral("      Add"), CArtwork::AddButton, this);
    m_addButton->setObjectName(QStringLiteral("addButton"));
    m_addButton->setToolTip(tr("Choose files to send to the handheld (Ctrl+D)"));
    m_addButton->setGeometry(
        units.Rect(kAddLeftUnits, kButtonTopUnits, kAddWidthUnits, kButtonHeightUnits));
    m_importButton = new CColorButton(kCaption, QStringLiteral("Import Address Book"), 0, this);
    m_importButton->setObjectName(QStringLiteral("importButton"));
    m_importButton->setToolTip(tr("Save the handheld's address book as a CSV file"));
    m_emailButton =
        new CColorButton(kCaption, QStringLiteral("      Email"), CArtwork::EmailButton, this);
    m_emailButton->setObjectName(QStringLiteral("emailButton"));
    m_emailButton->setToolTip(tr("Write an e-mail message to send to the handheld"));
    for (CColorButton* button : {m_importButton, m_emailButton})
        button->setGeometry(0, units.Y(kButtonTopUnits), 0, units.Y(kButtonHeightUnits));
    // Tab order follows the bar from left to right.
    setTabOrder(m_addButton, m_importButton);
    setTabOrder(m_importButton, m_emailButton);

    connect(m_addButton, &QPushButton::clicked, this, &CSyncBottomView::AddClicked);
    connect(m_emailButton, &QPushButton::clicked, this, &CSyncBottomView::EmailClicked);
    connect(m_importButton, &QPushButton::clicked, this, &CSyncBottomView::OnImport);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("statusProgress"));
    m_progress->setGeometry(kStatusLeft, kProgressTop, kProgressWidth, kProgressHeight);
    m_progress->setTextVisible(false);
    m_progress->setRange(0, 0);
    m_progress->hide();
    LayoutButtons();
}

QFont CSyncBottomView::StatusFont()
{
    return PaneFonts::OfCellHeight(16);
}

QString CSyncBottomView::DrawnText() const
{
    const int right = m_importButton->geometry().left() - kStatusGap;
    return FitStatus(ShownText(), QFontMetrics(m_statusFont), std::max(0, right - kStatusLeft));
}

QString CSyncBottomView::ShownText() const
{
    return m_statusText.isEmpty() ? m_transferText : m_statusText;
}

void CSyncBottomView::SetStatusText(const QString& text)
{
    m_statusText = text;
    UpdateStatus();
}

void CSyncBottomView::SetTransferText(const QString& text, int permille)
{
    m_transferText = text;
    m_transferPermille = std::min(permille, 1000);
    UpdateStatus();
}

void CSyncBottomView::UpdateStatus()
{
    const QString shown = ShownText();
    // A request's own status has no measure of its progress: the bar runs as a marquee.
    const bool measured = m_statusText.isEmpty() && m_transferPermille >= 0;
    if (measured) {
        m_progress->setRange(0, 1000);
        m_progress->setValue(m_transferPermille);
    } else {
        m_progress->setRange(0, 0);
    }
    m_progress->setVisible(!shown.isEmpty());
    m_progress->setAccessibleName(shown);
    setAccessibleDescription(shown);
    update();
}

void CSyncBottomView::SetBusy(bool busy)
{
    m_busy = busy;
    m_importButton->SetCaptionColor(busy ? kBusyCaption : kCaption);
}

void CSyncBottomView::OnImport()
{
    // Refused without a word: the status line already says what runs.
    if (m_busy)
        return;
    Q_EMIT ImportClicked();
}

void CSyncBottomView::LayoutButtons()
{
    const int right = width();
    QRect email = m_emailButton->geometry();
    email.setLeft(right - kEmailRightGap - kEmailWidth);
    email.setWidth(kEmailWidth);
    m_emailButton->setGeometry(email);
    QRect import = m_importButton->geometry();
    import.setLeft(right - kImportRightGap - kImportWidth);
    import.setWidth(kImportWidth);
    m_importButton->setGeometry(import);
}

void CSyncBottomView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutButtons();
}

bool CSyncBottomView::event(QEvent* event)
{
    // A status cut to fit is shown whole while the pointer rests on it.
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QRect status(kStatusLeft, 0, m_importButton->geometry().left() - kStatusLeft,
                           height());
        const QString shown = ShownText();
        if (status.contains(help->pos()) && DrawnText() != shown)
            QToolTip::showText(help->globalPos(), shown, this, status);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void CSyncBottomView::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    const QString shown = ShownText();
    if (shown.isEmpty())
        return;
    QPainter painter(this);
    painter.setFont(m_statusFont);
    painter.setPen(Qt::black);
    const QRect line(kStatusLeft, kStatusTop, width() - kStatusLeft, height() - kStatusTop);
    painter.drawText(line, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, DrawnText());
}
