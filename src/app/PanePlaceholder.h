#pragma once

#include "views/PaneCommands.h"

#include <QWidget>

class QLabel;

// Stands in the splitter for a pane that is not built yet (the desktop pane in row 0, the device
// pane in row 1): its dark header with the pane's title and one status line. It takes the focus
// like a pane and answers the pane commands through the handling both panes share.
class CPanePlaceholder final : public QWidget, public IPaneCommands
{
    Q_OBJECT
public:
    CPanePlaceholder(const QString& title, IPaneCommands& shared, QWidget* parent = nullptr);

    void SetStatusText(const QString& text);
    QString StatusText() const;

    void OnAddFiles() override { m_shared.OnAddFiles(); }
    void OnSetPassword() override { m_shared.OnSetPassword(); }
    void OnUserGuide() override { m_shared.OnUserGuide(); }

private:
    IPaneCommands& m_shared;
    QLabel* m_status;
};
