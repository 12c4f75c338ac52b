#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into a signal on the UI thread, so that a request to end takes the
// same road as the user closing the window. Only one object may exist at a time.
class CTerminationSignals final : public QObject
{
    Q_OBJECT
public:
    explicit CTerminationSignals(QObject* parent = nullptr);
    ~CTerminationSignals() override;
    Q_DISABLE_COPY_MOVE(CTerminationSignals)

Q_SIGNALS:
    void Received();

private:
    QSocketNotifier* m_notifier = nullptr;
};
