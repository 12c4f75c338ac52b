#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

class CSyncSession;
class QLineEdit;
class QPushButton;
class QTextEdit;

// The e-mail composer: writes one message as a ".mail" file holding a single mailto: line in
// the data folder's Email folder, then hands the file to the transfer queue so that it travels
// to the handheld's Email folder like any other file.
class CEmailDlg final : public QDialog
{
    Q_OBJECT
public:
    // Where a saved message goes. The desktop pane provides this once it exists; until then
    // SessionOutbox() wires the composer straight to the session's queue.
    struct Outbox
    {
        std::function<QStringList()> queued;         // the paths ready for transfer
        std::function<bool(const QString&)> addFile; // false when the queue refused the path
        std::function<void()> startTransfer;
    };
    static Outbox SessionOutbox(CSyncSession& session);

    explicit CEmailDlg(Outbox outbox, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(CEmailDlg)

    QLineEdit* ToField() const { return m_to; }
    QLineEdit* CcField() const { return m_cc; }
    QLineEdit* SubjectField() const { return m_subject; }
    QTextEdit* BodyField() const { return m_body; }
    QPushButton* SendButton() const { return m_send; }
    // The path of the last message saved by this dialog (empty until one was).
    QString SavedPath() const { return m_savedPath; }

    // The file's one line: "mailto:" To "?CC=" Cc "&Subject=" subject "&Body=" body, in the
    // 8-bit code page; subject and body escaped byte by byte, a CR LF in the body as "%0A".
    static QByteArray MailtoText(const QString& to, const QString& cc, const QString& subject,
                                 const QString& body);
    // The subject as a file name without its ".mail": characters that a file name cannot hold
    // here or on other systems become "_", and a very long subject is cut.
    static QString FileBaseName(const QString& subject);
    // folder/base.mail, or base (2).mail and on, when a queued entry already has that name.
    static QString FreeMailPath(const QString& folder, const QString& base,
                                const QStringList& queued);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnSend();
    void UpdateCaption();
    // The body with the editor's line breaks as CR LF.
    QString BodyText() const;
    // Writes the message whole or not at all; false (and a box shown) when it could not.
    bool SaveMessage(const QString& path, const QByteArray& text);

    Outbox m_outbox;
    QPushButton* m_send = nullptr;
    QLineEdit* m_to = nullptr;
    QLineEdit* m_cc = nullptr;
    QLineEdit* m_subject = nullptr;
    QTextEdit* m_body = nullptr;
    QString m_savedPath;
};
