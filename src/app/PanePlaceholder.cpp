/*
 * Builds a focusable white pane with a dark header holding the title above a centred grey status
 * label that fills the rest of its height. The status text is stored only in that label, so
 * SetStatusText and StatusText write and read the same widget.
 */
#include "PanePlaceholder.h"

#include <QLabel>
#include <QVBoxLayout>

CPanePlaceholder::CPanePlaceholder(const QString& title, IPaneCommands& shared, QWidget* parent)
    : QWidget(parent), m_shared(shared)
{
    // StrongFocus lets a click or Tab give this pane the focus, as a real pane would.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(title);
    // Without autoFillBackground the white Window colour set below is never painted.
    setAutoFillBackground(true);
    QPalette panel = palette();
    panel.setColor(QPalette::Window, Qt::white);
    setPalette(panel);

    auto* header = new QLabel(title, this);
    header->setObjectName(QStringLiteral("header"));
    header->setFixedHeight(20);
    header->setContentsMargins(5, 0, 0, 0);
    header->setAutoFillBackground(true);
    QPalette dark = header->palette();
    dark.setColor(QPalette::Window, QColor(50, 50, 50));
    dark.setColor(QPalette::WindowText, Qt::white);
    header->setPalette(dark);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setAlignment(Qt::AlignCenter);
    QPalette grey = m_status->palette();
    grey.setColor(QPalette::WindowText, QColor(110, 110, 110));
    m_status->setPalette(grey);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    // Stretch 1 gives the status label all the height left under the 20-pixel header.
    layout->addWidget(m_status, 1);
}

void CPanePlaceholder::SetStatusText(const QString& text)
{
    m_status->setText(text);
}

QString CPanePlaceholder::StatusText() const
{
    return m_status->text();
}
