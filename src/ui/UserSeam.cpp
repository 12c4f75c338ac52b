/*
 * Provides the real desktop implementation of the user seam and the switch that picks which
 * implementation answers. Current() reads an atomic pointer set by Install() and falls back to the
 * real seam when it is null; the forwarding seam calls Current() anew on every call, so an object
 * holding it follows later installs. The base class gives each non-pure method a default that does
 * nothing.
 */
#include "UserSeam.h"

#include "DesktopNotifications.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>
#include <atomic>

namespace {

class CRealSeam final : public IUserSeam
{
public:
    void ShowMessage(QWidget* owner, const QString& title, const QString& text, Icon icon) override
    {
        // Stop maps to the critical icon; every other icon value shows as information.
        QMessageBox box(icon == Icon::Stop ? QMessageBox::Critical : QMessageBox::Information,
                        title, text, QMessageBox::Ok, owner);
        box.exec();
    }

    void OpenFolder(const QString& folder) override
    {
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    }

    QStringList ChooseFiles(QWidget* owner, const QString& caption) override
    {
        return QFileDialog::getOpenFileNames(owner, caption, QString(),
                                             QStringLiteral("All Files (*)"));
    }

    void OpenDocument(const QString& path) override
    {
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }

    bool AskYesNo(QWidget* owner, const QString& title, const QString& text) override
    {
        QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                        owner);
        // With No as the default, pressing Enter without choosing declines.
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    }

    QString ChooseFolder(QWidget* owner, const QString& caption, const QString& start) override
    {
        return QFileDialog::getExistingDirectory(owner, caption, start);
    }

    QString ChooseSaveFile(QWidget* owner, const QString& caption, const QString& filter,
                           const QString& suffix) override
    {
        // A dialog object rather than the static helper, because the helper takes no default
        // suffix: with suffix "csv", a typed name report becomes report.csv.
        QFileDialog dialog(owner, caption);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilter(filter);
        dialog.setDefaultSuffix(suffix);
        // A rejected dialog, or one accepted with nothing selected, gives the empty string that
        // callers read as cancelled.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return dialog.selectedFiles().constFirst();
    }

    void NotifyArrival(const QString& summary, const QString& body, const QString& folder) override
    {
        CDesktopNotifications::Instance().NotifyArrival(summary, body, folder);
    }
};

// Every call goes to the seam installed at the time of the call.
class CForwardingSeam final : public IUserSeam
{
public:
    void ShowMessage(QWidget* owner, const QString& title, const QString& text, Icon icon) override
    {
        Current().ShowMessage(owner, title, text, icon);
    }
    void OpenFolder(const QString& folder) override { Current().OpenFolder(folder); }
    QStringList ChooseFiles(QWidget* owner, const QString& caption) override
    {
        return Current().ChooseFiles(owner, caption);
    }
    void OpenDocument(const QString& path) override { Current().OpenDocument(path); }
    bool AskYesNo(QWidget* owner, const QString& title, const QString& text) override
    {
        return Current().AskYesNo(owner, title, text);
    }
    QString ChooseFolder(QWidget* owner, const QString& caption, const QString& start) override
    {
        return Current().ChooseFolder(owner, caption, start);
    }
    QString ChooseSaveFile(QWidget* owner, const QString& caption, const QString& filter,
                           const QString& suffix) override
    {
        return Current().ChooseSaveFile(owner, caption, filter, suffix);
    }
    void NotifyArrival(const QString& summary, const QString& body, const QString& folder) override
    {
        Current().NotifyArrival(summary, body, folder);
    }
};

// The real seam is the fallback while nothing is installed; the installed pointer is atomic, so
// Install and Current may run on different threads without a data race on it.
CRealSeam g_realSeam;
CForwardingSeam g_forwardingSeam;
std::atomic<IUserSeam*> g_installed{nullptr};

} // namespace

// Defaults for the non-pure members: a recorder that overrides none of them sees each dialog as
// cancelled and each question answered No, and opens or notifies nothing.
QStringList IUserSeam::ChooseFiles(QWidget*, const QString&)
{
    return {};
}

void IUserSeam::OpenDocument(const QString&) {}

bool IUserSeam::AskYesNo(QWidget*, const QString&, const QString&)
{
    return false;
}

QString IUserSeam::ChooseFolder(QWidget*, const QString&, const QString&)
{
    return {};
}

QString IUserSeam::ChooseSaveFile(QWidget*, const QString&, const QString&, const QString&)
{
    return {};
}

void IUserSeam::NotifyArrival(const QString&, const QString&, const QString&) {}

IUserSeam& IUserSeam::Forwarder()
{
    return g_forwardingSeam;
}

IUserSeam& IUserSeam::Current()
{
    IUserSeam* seam = g_installed.load();
    return seam ? *seam : g_realSeam;
}

void IUserSeam::Install(IUserSeam* seam)
{
    // The seam is not owned; the caller keeps it alive until it installs another one or nullptr.
    g_installed.store(seam);
}
