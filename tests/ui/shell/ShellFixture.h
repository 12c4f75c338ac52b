#pragma once

#include "link/LinkConfig.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class QWidget;

// Helpers shared by the shell's tests.
namespace ShellFixture {

// The link of an in-process program: loopback, a free port, no advertisement, so that tests
// never meet on the real port or in DNS-SD.
CLinkConfig LoopbackLink();

// Stores the password and hint as a user would have set them at an earlier run; a null
// password removes the settings file (a first run).
void StorePassword(const QString& password, const QString& hint = {});

// The environment of the real program: its own HOME, settings and runtime folder (where its
// instance lock lives), on the offscreen platform.
QProcessEnvironment ProgramEnvironment(const QString& home, const QString& runtime);

// The paths in the queue file that the program saved at its last exit under home.
QStringList SavedQueue(const QString& home);

// The modal dialog on top once it shows, waiting up to timeoutMs; nullptr when none came.
QWidget* WaitForModal(int timeoutMs = 5000);

} // namespace ShellFixture
