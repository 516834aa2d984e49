#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

// A second launch of the client hands its address fragment to the running one: the running
// client listens on a socket in the user's private runtime folder; a launch that reaches it
// passes the fragment and ends.
class FragmentRelay : public QObject
{
    Q_OBJECT
public:
    explicit FragmentRelay(QObject* parent = nullptr);
    // Listens at `path` (default: the runtime folder); false when another client already does.
    bool listen(const QString& path = {});
    // From a second launch: true when a running client took the fragment.
    static bool handOver(const QString& fragment, const QString& path = {}, int timeoutMs = 1000);
    static QString defaultPath();

signals:
    void received(const QString& fragment);

private:
    QLocalServer m_server;
};
