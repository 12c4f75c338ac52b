#include "UserSeam.h"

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
};

CRealSeam g_realSeam;
std::atomic<IUserSeam*> g_installed{nullptr};

} // namespace

QStringList IUserSeam::ChooseFiles(QWidget*, const QString&)
{
    return {};
}

void IUserSeam::OpenDocument(const QString&) {}

IUserSeam& IUserSeam::Current()
{
    IUserSeam* seam = g_installed.load();
    return seam ? *seam : g_realSeam;
}

void IUserSeam::Install(IUserSeam* seam)
{
    g_installed.store(seam);
}
