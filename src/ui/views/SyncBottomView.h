#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

class CColorButton;
class QProgressBar;

// The strip along the bottom of the main window: "Add" at its left end, "Import Address Book"
// and "Email" anchored to its right edge, and between them the status line with its progress
// bar. It talks to no device: its buttons only say that they were pressed, and whoever owns
// the work sets the status.
class CSyncBottomView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CSyncBottomView)
public:
    // Where the status line and its bar start, and the right-hand buttons' distances from the
    // bar's right edge with their widths.
    static constexpr int kStatusLeft = 135;
    static constexpr int kStatusTop = 5;
    static constexpr int kEmailRightGap = 22;
    static constexpr int kEmailWidth = 68;
    static constexpr int kImportRightGap = 110;
    static constexpr int kImportWidth = 140;

    explicit CSyncBottomView(QWidget* parent = nullptr);

    QString StatusText() const { return m_statusText; }
    QString TransferText() const { return m_transferText; }
    // What the status line shows: a request's status before a send's.
    QString ShownText() const;
    // ShownText() as it fits before "Import Address Book": a long name in quotes is shortened
    // in its middle, down to a dozen characters; below that the speed and then the time left
    // give way. The whole text shows as a tooltip on the status line.
    QString DrawnText() const;
    bool IsBusy() const { return m_busy; }

    CColorButton* AddButton() const { return m_addButton; }
    CColorButton* ImportButton() const { return m_importButton; }
    CColorButton* EmailButton() const { return m_emailButton; }
    QProgressBar* ProgressBar() const { return m_progress; }

    // The status line's font: a 16-pixel cell.
    static QFont StatusFont();

public Q_SLOTS:
    // A device request's status ("Downloading ...", "Importing Address Book"); the marquee
    // runs exactly while it is not empty.
    void SetStatusText(const QString& text);
    // While busy, "Import Address Book" is greyed and refuses clicks without a word.
    void SetBusy(bool busy);
    // What is being sent, shown while no request status is; its bar shows permille of the
    // entry's bytes (0 to 1000), or runs as a marquee when that is not known (negative).
    void SetTransferText(const QString& text, int permille = -1);

Q_SIGNALS:
    void AddClicked();
    void EmailClicked();
    // Only when not busy.
    void ImportClicked();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayoutButtons();
    void UpdateStatus();
    void OnImport();

    bool m_busy = false;
    CColorButton* m_addButton;
    CColorButton* m_emailButton;
    CColorButton* m_importButton;
    QString m_statusText;
    QString m_transferText;
    int m_transferPermille = -1;
    QFont m_statusFont;
    QProgressBar* m_progress;
};
