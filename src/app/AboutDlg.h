#pragma once

#include <QDialog>

// Help > About Satchel: the name and version, and one line about the program.
class CAboutDlg final : public QDialog
{
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
