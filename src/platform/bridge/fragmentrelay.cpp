/*
 * Passes one line of text from a second process to the first over a local socket. handOver
 * connects, writes the fragment with a newline and returns; the listening side reads a single line
 * per connection, closes it and emits received. Both sides derive the same default path and refuse
 * a folder that other users have access to.
 */
#include "platform/bridge/fragmentrelay.h"
#include "platform/bridge/hostchannel.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

namespace {
constexpr int kMaxFragment = 8192;
}

FragmentRelay::FragmentRelay(QObject* parent)
    : QObject(parent)
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = m_server.nextPendingConnection()) {
            if (m_open >= MAX_CONNECTIONS) {
                s->abort();
                s->deleteLater();
                continue;
            }
            ++m_open;
            // The slot is freed when the socket object is destroyed, not when it disconnects, so a
            // connection that ends by several routes is still counted down once.
            connect(s, &QObject::destroyed, this, [this] { --m_open; });
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            // A launch writes its fragment at once; a silent peer is not kept.
            QTimer::singleShot(SILENCE_TIMEOUT, s, [s] {
                // With the socket as context, the timer is dropped if the socket is deleted first.
                s->abort();
                s->deleteLater();
            });
            connect(s, &QLocalSocket::readyRead, s, [this, s] {
                // Tested before the search for a newline, so a line that never ends is cut off
                // once more than 8192 bytes wait.
                if (s->bytesAvailable() > kMaxFragment) {
                    s->abort();
                    return;
                }
                if (!s->canReadLine())
                    return;
                const QString f = QString::fromUtf8(s->readLine(kMaxFragment)).trimmed();
                s->disconnectFromServer();
                emit received(f);
            });
        }
    });
}

QString FragmentRelay::defaultPath()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return dir.isEmpty() ? QString() : dir + QStringLiteral("/zt-client/fragment");
}

bool FragmentRelay::listen(const QString& path)
{
    const QString p = path.isEmpty() ? defaultPath() : path;
    if (p.isEmpty())
        return false;
    const QString dir = QFileInfo(p).absolutePath();
    // The folder is created and narrowed to its owner first, because the check below refuses any
    // group or other permission.
    QDir().mkpath(dir);
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!HostChannel::socketPathIsPrivate(p))
        return false;
    // Listening replaces an existing socket, so a running client is asked first.
    QLocalSocket probe;
    probe.connectToServer(p);
    if (probe.waitForConnected(200))
        return false;
    // Nobody answered the probe, so a socket file still at this path is a leftover that would make
    // listen() fail.
    QLocalServer::removeServer(p);
    return m_server.listen(p);
}

bool FragmentRelay::handOver(const QString& fragment, const QString& path, int timeoutMs)
{
    const QString p = path.isEmpty() ? defaultPath() : path;
    if (p.isEmpty() || !HostChannel::socketPathIsPrivate(p))
        return false;
    QLocalSocket s;
    s.connectToServer(p);
    if (!s.waitForConnected(timeoutMs))
        return false;
    s.write(fragment.left(kMaxFragment).toUtf8() + '\n');
    // True means the bytes were written, not that the other side has read them.
    return s.waitForBytesWritten(timeoutMs);
}
