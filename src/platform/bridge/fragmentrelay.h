#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

// A second launch of the client hands its address fragment to the running one: the running
// client listens on a socket in the user's private runtime folder; a launch that reaches it
// passes the fragment and ends. A connection that sends no fragment within SILENCE_TIMEOUT is
// closed, and at most MAX_CONNECTIONS are open at once (the one over is closed at once).
class FragmentRelay : public QObject
{
    Q_OBJECT
public:
    static constexpr int SILENCE_TIMEOUT = 3000;
    static constexpr int MAX_CONNECTIONS = 8;

    explicit FragmentRelay(QObject* parent = nullptr);
    // Listens at `path` (default: the runtime folder); false when another client already does.
    bool listen(const QString& path = {});
    // From a second launch: true when a running client took the fragment.
    static bool handOver(const QString& fragment, const QString& path = {}, int timeoutMs = 1000);
    static QString defaultPath();
    int openConnections() const { return m_open; }

signals:
    void received(const QString& fragment);

private:
    QLocalServer m_server;
    int m_open = 0;
};
