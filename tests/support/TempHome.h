#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Points HOME and the XDG folders at a fresh temporary folder for the life of the object, so
// that settings and the data folder of a test never touch the user's own. Create it before the
// first use of QSettings or QStandardPaths in the process (Qt caches some of these paths).
class CTempHome final
{
public:
    CTempHome();
    ~CTempHome();
    CTempHome(const CTempHome&) = delete;
    CTempHome& operator=(const CTempHome&) = delete;

    QString Path() const { return m_dir.path(); }
    // <HOME>/Documents, where the data folder lives.
    QString Documents() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome;
    QByteArray m_oldConfig;
    QByteArray m_oldData;
};
