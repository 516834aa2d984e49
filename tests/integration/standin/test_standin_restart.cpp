// zt-standin killed and started again on its ports while the machine opens and closes many
// outgoing loopback connections: each of those takes a port of the kernel's ephemeral range,
// so a listening port from that range could be taken while the stand-in is down. Its ports
// lie outside the range, and twenty restarts in a row find every one of them free.

#include "standin/ports.h"
#include "support/standinprocess.h"

#include <QJsonObject>
#include <QTcpSocket>
#include <QTest>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using zt::test::StandinProcess;

namespace {

QList<int> portsOf(const QJsonObject& o)
{
    QList<int> ports;
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (it.value().isObject())
            ports += portsOf(it.value().toObject());
        else if (it.value().isDouble())
            ports.append(it.value().toInt());
    }
    return ports;
}

// Opens batches of loopback connections to a listener of its own and drops them with a reset
// (no TIME_WAIT, so the machine's ports are not used up), until stopped or a cap is reached.
class ConnectionChurn
{
public:
    static constexpr int kBatch = 64;
    static constexpr long kMaxConnections = 2'000'000;

    ConnectionChurn()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = loopback(0);
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0
            || ::listen(m_listener, kBatch * 2) != 0)
            return;
        socklen_t len = sizeof m_address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&m_address), &len);
        m_thread = std::thread([this] { run(); });
    }
    ~ConnectionChurn()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_listener >= 0)
            ::close(m_listener);
    }
    bool running() const { return m_thread.joinable(); }
    long opened() const { return m_opened; }

private:
    static sockaddr_in loopback(quint16 port)
    {
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return a;
    }
    void run()
    {
        while (!m_stop && m_opened < kMaxConnections) {
            std::vector<int> open;
            for (int i = 0; i < kBatch; ++i) {
                const int s = ::socket(AF_INET, SOCK_STREAM, 0);
                if (s < 0)
                    break;
                if (::connect(s, reinterpret_cast<const sockaddr*>(&m_address), sizeof m_address) != 0) {
                    ::close(s);
                    break;
                }
                open.push_back(s);
            }
            m_opened += long(open.size());
            for (size_t i = 0; i < open.size(); ++i)
                if (const int accepted = ::accept(m_listener, nullptr, nullptr); accepted >= 0)
                    ::close(accepted);
            const linger reset{1, 0};
            for (int s : open) {
                ::setsockopt(s, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                ::close(s);
            }
        }
    }

    int m_listener = -1;
    sockaddr_in m_address = {};
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_opened{0};
};

bool listening(int port)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, quint16(port));
    return s.waitForConnected(10000);
}

} // namespace

class tst_StandinRestart : public QObject
{
    Q_OBJECT
    StandinProcess standin;

private slots:
    void initTestCase() { QVERIFY2(standin.start(), qPrintable(standin.errorString())); }
    void cleanupTestCase() { standin.stop(); }

    void restartsOnItsPortsWhileTheMachineConnects()
    {
        const QJsonObject ports = standin.ports();
        const QList<int> all = portsOf(ports);
        QVERIFY(all.size() >= 15);
        const standin::PortRange ephemeral = standin::systemEphemeralRange();
        for (int p : all)
            QVERIFY2(!ephemeral.contains(p),
                     qPrintable(QString("port %1 in %2-%3").arg(p).arg(ephemeral.first).arg(ephemeral.last)));

        ConnectionChurn churn;
        QVERIFY(churn.running());
        for (int i = 0; i < 20; ++i) {
            const long before = churn.opened();
            QVERIFY2(standin.restart(30000), qPrintable(QString("restart %1: %2").arg(i).arg(standin.errorString())));
            QCOMPARE(standin.ports(), ports);
            for (int p : all)
                QVERIFY2(listening(p), qPrintable(QString("restart %1: port %2").arg(i).arg(p)));
            QVERIFY(standin.reset());
            // The churn ran while the stand-in was down and starting.
            QVERIFY(zt::test::waitUntil([&] { return churn.opened() > before; }, 30000));
        }
    }
};

QTEST_GUILESS_MAIN(tst_StandinRestart)
#include "test_standin_restart.moc"
