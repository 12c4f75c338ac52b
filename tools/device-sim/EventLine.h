#pragma once

#include <QByteArrayView>

// Prints one event line ("listening 6699", "closed cmd" ...) on stdout and flushes it, so that
// a parent process reading the pipe sees it at once. Lines of the two channel threads never mix.
void PrintEvent(QByteArrayView line);
// The same on stderr, for failures a person should read.
void PrintProblem(QByteArrayView line);
