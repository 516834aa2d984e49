// The desktop client launched by a host: the host's socket and token reach it at launch, it
// proves itself and asks the page's launch data; a second launch hands over its fragment.

#include "platform/bridge/fragmentrelay.h"
#include "platform/bridge/hostchannel.h"
#include "platform/bridge/hostendpoint.h"
#include "support/minihttp.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestBridgesLaunch : public QObject
{
    Q_OBJECT

    static QString client() { return QStringLiteral(ZT_BUILD_DIR "/src/client/zt-client"); }

private slots:
    void hostLaunchesTheClient()
    {
        QTemporaryDir dir;
        const QByteArray token = HostEndpoint::newToken();
        HostEndpoint host(token);
        host.setHandler([](const QString& fn, const QVariantList&) -> QVariant {
            return fn == "APP.initApp" ? QVariant(QVariantMap{{"locale", "en"}}) : QVariant();
        });
        QVERIFY(host.listen(dir.filePath("host/socket")));

        // The client starts once it has its texts: a locale service with empty files.
        MiniHttp locale;
        const QString ini = dir.filePath("client.ini");
        QFile settings(ini);
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[urls]\nlocale=" + locale.base().toUtf8() + "\n");
        settings.close();

        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", dir.filePath("runtime"));
        QDir().mkpath(dir.filePath("runtime"));
        QFile::setPermissions(dir.filePath("runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert(HostChannel::TOKEN_ENV, QString::fromLatin1(token)); // never on the command line
        p.setProcessEnvironment(env);
        p.start(client(), {"--settings", ini, "mode=ap", "host_socket=" + host.socketPath(), "fragment=main"});
        QVERIFY(p.waitForStarted());
        QVERIFY(p.arguments().join(' ').indexOf(QString::fromLatin1(token)) < 0);
        QTRY_VERIFY_WITH_TIMEOUT(host.isAuthenticated(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!host.calls.isEmpty(), 30000);
        QCOMPARE(host.calls.first().function, QString("APP.initApp"));

        // A second launch with a fragment ends at once; the running client took it.
        QProcess second;
        second.setProcessEnvironment(env);
        second.start(client(), {"mode=ap", "fragment=upcoming"});
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(!FragmentRelay::handOver("x", dir.filePath("nowhere/f"), 100));

        p.terminate();
        if (!p.waitForFinished(10000))
            p.kill();
    }
};

QTEST_GUILESS_MAIN(TestBridgesLaunch)
#include "test_bridges_launch.moc"
