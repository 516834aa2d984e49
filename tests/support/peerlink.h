#pragma once

// The two ends of a test's second client in a process of its own, with nothing of the client
// in them: PeerCommands reads the peer's commands from its input and says its answers on its
// output, one line each; PeerLink starts the peer and hears it. peerclient.h shows their use.

#include "support/childprocess.h"
#include "support/standinprocess.h"

#include <QCoreApplication>
#include <QDebug>
#include <QObject>
#include <QProcess>
#include <QSocketNotifier>
#include <QStringList>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace zt::test {

// The peer's side: each line of its input goes to the handler; the end of the input quits.
class PeerCommands : public QObject
{
public:
    explicit PeerCommands(std::function<void(const QString& line)> handle)
        : m_handle(std::move(handle))
    {
        auto* in = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
        connect(in, &QSocketNotifier::activated, this, [this] { read(); });
    }
    static void say(const QString& line)
    {
        std::fputs((line + "\n").toUtf8().constData(), stdout);
        std::fflush(stdout);
    }

private:
    void read()
    {
        char chunk[512];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n <= 0) {
            QCoreApplication::exit(0);
            return;
        }
        m_input.append(chunk, n);
        for (int nl; (nl = m_input.indexOf('\n')) >= 0;) {
            const QString line = QString::fromUtf8(m_input.left(nl));
            m_input.remove(0, nl + 1);
            m_handle(line);
        }
    }
    std::function<void(const QString&)> m_handle;
    QByteArray m_input;
};

// The peer, set up: says "ready" and takes commands until told to quit.
inline int serveCommands(std::function<void(const QString& line)> handle)
{
    PeerCommands commands(std::move(handle));
    PeerCommands::say("ready");
    return QCoreApplication::exec();
}

// The test's side: the peer process, its lines heard so far.
class PeerLink : public QObject
{
public:
    // The peer is this executable unless `program` names another (one that links what
    // this one cannot, such as the client beside a shell that loads it as a module).
    bool start(const QString& settings, const QString& program = {})
    {
        heard.clear();
        endWithThisProcess(m_process);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        connect(&m_process, &QProcess::readyReadStandardOutput, this, [this] {
            while (m_process.canReadLine())
                heard << QString::fromUtf8(m_process.readLine()).trimmed();
        });
        m_process.start(program.isEmpty() ? QCoreApplication::applicationFilePath() : program, {"--peer", settings});
        return m_process.waitForStarted() && !hear("ready", 30000).isEmpty();
    }
    // Asks the peer to quit ("quit"), then ends it.
    void stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            tell("quit");
            if (!m_process.waitForFinished(5000))
                m_process.kill();
        }
        m_process.disconnect(this);
        heard.clear();
    }
    void tell(const QString& line) { m_process.write((line + "\n").toUtf8()); }
    // The first line heard that starts with `prefix` (taken out), or empty on time-out.
    QString hear(const QString& prefix, int timeoutMs = 30000)
    {
        QString found;
        waitUntil(
            [&] {
            for (int i = 0; i < heard.size(); ++i) {
                if (heard.at(i).startsWith(prefix)) {
                    found = heard.takeAt(i);
                    return true;
                }
            }
            return false;
            },
            timeoutMs);
        return found;
    }
    // Tells the line once and waits for the answer that starts with `expect`; warns with
    // what was heard on time-out.
    bool ask(const QString& line, const QString& expect, int timeoutMs = 40000)
    {
        tell(line);
        if (!hear(expect, timeoutMs).isEmpty())
            return true;
        qWarning("peer: %s", qPrintable(heard.join(" | ")));
        return false;
    }
    // Tells the command until the peer's answer to it, past the command's name, is `want`
    // (the peer's state may lag the test's); warns with the last answer on time-out.
    bool answers(const QString& command, const QString& want, int timeoutMs = 30000)
    {
        QString last;
        const bool ok = waitUntil(
            [&] {
            tell(command);
            last = hear(command).section(' ', 1);
            return last == want;
            },
            timeoutMs);
        if (!ok)
            qWarning() << command << "answered" << last << "not" << want;
        return ok;
    }
    QStringList heard;

private:
    QProcess m_process;
};

} // namespace zt::test
