/*
 * Runs the built client as a child process and judges it from outside, by its exit code, its
 * standard error and the system process list. Each test passes the child the environment made by
 * env(), which points home, data and runtime directories at one temporary directory shared by the
 * whole class. Two tests expect a refusal with exit code 2 before any window would matter; the
 * other two need the client to stay up until terminate() ends it.
 */
#include "standinprocess.h"

#include <QProcess>
#include <QtTest>

// The desktop executable as a user starts it.
class TestClientProcess : public QObject
{
    Q_OBJECT
    QTemporaryDir m_home;

    // Starts from the inherited environment, so search paths still reach the child; insert()
    // replaces a variable that is already set, so the user's own home and data directories are not
    // touched.
    QProcessEnvironment env() const
    {
        auto e = QProcessEnvironment::systemEnvironment();
        e.insert("QT_QPA_PLATFORM", "offscreen");
        e.insert("HOME", m_home.path());
        e.insert("XDG_DATA_HOME", m_home.path() + "/data");
        e.insert("XDG_RUNTIME_DIR", m_home.path());
        return e;
    }
    static QString client() { return QStringLiteral(ZT_BUILD_DIR "/src/client/zt-client"); }

private slots:
    void runsUntilClosedWithoutWarnings()
    {
        QProcess p;
        p.setProcessEnvironment(env());
        const QString ini = m_home.path() + "/client.ini";
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[hosts]\nvideo=127.0.0.2:9\nchat2=127.0.0.2:9\nuserdir=127.0.0.2:9\n"); // nothing listens there
        // Closing flushes the text to disk before the child opens the file.
        f.close();
        p.start(client(), {"--settings", ini, "mode=test"});
        QVERIFY(p.waitForStarted());
        // Here a time-out is the success: waitForFinished() returns false while the client is
        // still running after 2.5 s.
        QVERIFY2(!p.waitForFinished(2500), "the client ended by itself");
        p.terminate();
        QVERIFY(p.waitForFinished(5000));
        // Read after the exit, so messages printed during shutdown are checked too.
        const QString err = QString::fromUtf8(p.readAllStandardError());
        for (const QString& line : err.split('\n', Qt::SkipEmptyParts))
            QVERIFY2(!line.contains("qml", Qt::CaseInsensitive) && !line.contains("warning", Qt::CaseInsensitive),
                     qPrintable(line));
    }

    // The session id is never a command-line argument: the client refuses one and names the
    // safe ways.
    void refusesASessionIdOnTheCommandLine()
    {
        QProcess p;
        p.setProcessEnvironment(env());
        p.start(client(), {"mode=test", "session_id=secret-sid"});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 2);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(err.contains("ZT_SESSION_ID") && err.contains("ZT_SESSION_ID_FILE"), qPrintable(err));
    }

    // Given in the environment, as scripts/demo gives it, the session logs the client in and
    // no process list shows it.
    void sessionFromTheEnvironmentStaysOutOfTheProcessList()
    {
        zt::test::StandinProcess standin;
        QVERIFY2(standin.start(), qPrintable(standin.errorString()));
        QProcess p;
        QProcessEnvironment e = env();
        e.insert("ZT_SESSION_ID", zt::test::demo::alice.session);
        p.setProcessEnvironment(e);
        p.start(client(), {"--settings", standin.settingsFile(), "mode=test"});
        QVERIFY(p.waitForStarted());
        // The login is judged at the server, by a chat connection carrying alice's id. Only after
        // it is it certain that the client has taken the session from its environment.
        QVERIFY(zt::test::waitUntil(
            [&] {
            for (const auto& c : standin.connections("chat"))
                if (c.toObject().value("user").toString() == zt::test::demo::alice.id)
                    return true;
            return false;
            },
            30000));
        QProcess ps;
        // The double w lifts the width limit, so a long argument line is not cut off before a
        // session id at its end.
        ps.start("ps", {"-ww", "-eo", "pid,args"});
        QVERIFY(ps.waitForFinished(10000));
        const QByteArray list = ps.readAllStandardOutput();
        // Finding the pid first shows that the listing worked; an empty list would otherwise pass
        // the next check.
        QVERIFY(list.contains(QByteArray::number(p.processId())));
        QVERIFY(!list.contains(zt::test::demo::alice.session));
        p.terminate();
        QVERIFY(p.waitForFinished(10000));
    }

    void refusesAnUnreadableSettingsFile()
    {
        QProcess p;
        p.setProcessEnvironment(env());
        // Nothing creates this file in the temporary directory, and the message has to name it.
        p.start(client(), {"--settings", m_home.path() + "/missing.ini", "mode=test"});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 2);
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains("missing.ini"));
    }
};

QTEST_GUILESS_MAIN(TestClientProcess)
#include "test_client_process.moc"
