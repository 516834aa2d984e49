// Secrets handed over beside the command line: gone from the process's environment block
// (what /proc/PID/environ shows) once taken, the process made non-dumpable, and a file taken
// only when it is a private regular file and not a link to one.
#include "platform/storage/secretenv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The test program plays two parts. Run as usual, it starts itself again with --secret-child and
// the secret in the new process's environment; that child takes the secret, looks at its own
// environment block and prints one line, which the parent compares. A separate process is needed
// because /proc/self/environ shows the block a process was started with, so a variable set later
// by qputenv would prove nothing. The file cases need no child: they set the file variable and
// call take in the test process itself.
constexpr char kValue[] = "ZT_TEST_SECRET";
constexpr char kFile[] = "ZT_TEST_SECRET_FILE";
constexpr char kSecret[] = "s3cret-d0-not-leak-4b1e";

// The child's part: takes the secret from the environment it was started with and reports
// what is left of it where other processes and core dumps look.
int child()
{
    const QByteArray got = SecretEnv::take(kValue, kFile);
    QFile environ(QStringLiteral("/proc/self/environ"));
    if (!environ.open(QIODevice::ReadOnly))
        return 3;
    const QByteArray block = environ.readAll();
    // The parent compares this line as a whole, so its wording and the expected text in
    // environmentBlockIsWiped must change together.
    std::printf("took=%s environ=%s dumpable=%d\n", got == kSecret ? "yes" : "no",
                block.contains(kSecret) ? "leaks" : "clean", ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0));
    return 0;
}

// Returns an empty path when the file cannot be opened. The mode is set by chmod after writing, so
// the umask has no say in it.
QString writePrivate(const QTemporaryDir& dir, const QString& name, const QByteArray& content, int mode = 0600)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(content);
    f.close();
    ::chmod(QFile::encodeName(path).constData(), mode_t(mode));
    return path;
}

} // namespace

class TestSecretEnv : public QObject
{
    Q_OBJECT
private slots:
    void environmentBlockIsWiped()
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kValue, kSecret);
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--secret-child")});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(QString::fromLatin1(p.readAllStandardOutput()).trimmed(), QString("took=yes environ=clean dumpable=0"));
    }

    void filesThatAreRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("taken");
        QTest::newRow("private file") << "private" << QByteArray("from-file");
        QTest::newRow("readable by others") << "open" << QByteArray();
        QTest::newRow("link to a private file") << "link" << QByteArray();
        QTest::newRow("a folder") << "folder" << QByteArray();
        QTest::newRow("missing") << "missing" << QByteArray();
    }
    void filesThatAreRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, taken);
        QTemporaryDir dir;
        // The second line shows that only the first is taken: the expected value is "from-file",
        // without the line break.
        const QString secret = writePrivate(dir, "sid", "from-file\nsecond line\n");
        QString path = secret;
        if (kind == "open")
            path = writePrivate(dir, "open", "from-file\n", 0644);
        else if (kind == "link") {
            // The link's target is the file the private case accepts, so the refusal can only come
            // from the link.
            path = dir.filePath("link");
            QVERIFY(QFile::link(secret, path));
        } else if (kind == "folder") {
            path = dir.filePath("sub");
            QVERIFY(QDir(dir.path()).mkdir("sub"));
            ::chmod(QFile::encodeName(path).constData(), 0700);
        } else if (kind == "missing")
            path = dir.filePath("none");
        qputenv(kFile, QFile::encodeName(path));
        QString error;
        QCOMPARE(SecretEnv::take(kValue, kFile, &error), taken);
        // A refusal must come with an error text and a success without one.
        QCOMPARE(error.isEmpty(), !taken.isEmpty());
        QVERIFY(qEnvironmentVariableIsEmpty(kFile));
    }
};

int main(int argc, char** argv)
{
    // Must come before qExec, which does not know this option.
    if (argc > 1 && qstrcmp(argv[1], "--secret-child") == 0)
        return child();
    QCoreApplication app(argc, argv);
    TestSecretEnv t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_secretenv.moc"
