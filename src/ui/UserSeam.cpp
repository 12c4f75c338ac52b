#include "UserSeam.h"

#include <QDesktopServices>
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
};

CRealSeam g_realSeam;
std::atomic<IUserSeam*> g_installed{nullptr};

} // namespace

IUserSeam& IUserSeam::Current()
{
    IUserSeam* seam = g_installed.load();
    return seam ? *seam : g_realSeam;
}

void IUserSeam::Install(IUserSeam* seam)
{
    g_installed.store(seam);
}
