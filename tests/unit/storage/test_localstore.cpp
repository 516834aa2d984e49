/*
 * Checks that key-value stores kept as JSON files survive being reopened, stay inside their folder
 * and report failures. Each test points LocalStore at an emptied temporary folder, writes through
 * get(name) and then reads back through the store or looks at the files themselves. The root is
 * shared by all stores, so init has to set it before each test. Calling setRoot again forgets the
 * opened stores, which makes the next read come from disk.
 */
#include "platform/storage/localstore.h"

#include <QtTest>

#include <sys/stat.h>

class TestLocalStore : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
private slots:
    void init()
    {
        // m_dir lasts as long as the test object, so its content is removed and the folder made
        // again; otherwise files of one test would be found by the next.
        LocalStore::reset();
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        LocalStore::setRoot(m_dir.path());
    }

    void valuesSurviveARestart()
    {
        QVERIFY(LocalStore::get("zt")->setValue("s", "general2"));
        // "zt" and "zt/general2" are two separate stores, although one name looks like a folder of
        // the other.
        QVERIFY(LocalStore::get("zt/general2")->setValue("k", "comp-1"));
        QVERIFY(LocalStore::get("ztsound_main")->setValue("volume", 0.25));
        LocalStore::setRoot(m_dir.path()); // forgets the opened stores
        QCOMPARE(LocalStore::get("zt")->value("s").toString(), QString("general2"));
        QCOMPARE(LocalStore::get("zt/general2")->value("k").toString(), QString("comp-1"));
        QCOMPARE(LocalStore::get("ztsound_main")->value("volume").toDouble(), 0.25);
        QVERIFY(!LocalStore::get("zt")->value("absent").isValid());
        QVERIFY(LocalStore::get("zt")->contains("s"));
        QVERIFY(LocalStore::get("zt")->remove("s"));
        QVERIFY(!LocalStore::get("zt")->contains("s"));
    }

    void storeNamesNeverBecomePaths_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("slash") << "zt/settings";
        QTest::newRow("parent") << "../../etc/passwd";
        QTest::newRow("dots") << "..";
        QTest::newRow("backslash and blank") << "a\\b c";
        QTest::newRow("cyrillic") << QString::fromUtf8("зт");
        // Encoded past a file name's 255 bytes: the tail becomes a digest.
        QTest::newRow("200 cyrillic letters") << QString::fromUtf8("ж").repeated(200);
        // Each of these takes two UTF-16 units and four UTF-8 bytes, so the name has 400 bytes
        // even before encoding.
        QTest::newRow("100 letters outside the basic plane") << QString::fromUtf8("😀").repeated(100);
    }
    void storeNamesNeverBecomePaths()
    {
        QFETCH(QString, name);
        const QString file = LocalStore::fileNameFor(name);
        // The only dot allowed is the one in ".json", and no slash is, so the result cannot be a
        // path. "\z" is used because "$" would accept a line break at the end.
        QVERIFY(QRegularExpression("^[A-Za-z0-9_%~-]+\\.json\\z").match(file).hasMatch());
        QVERIFY(file.toUtf8().size() <= 255);
        // For a shortened name this holds only if the digest also depends on the part that was cut
        // off.
        QVERIFY(LocalStore::fileNameFor(name + "x") != file);
        QVERIFY(LocalStore::get(name)->setValue("k", 1));
        const QStringList files = QDir(m_dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot);
        QCOMPARE(files, QStringList{file});
        // The slash must not simply become an underscore, or these two stores would share a file.
        QVERIFY(LocalStore::fileNameFor("zt/a") != LocalStore::fileNameFor("zt_a"));
    }

    // Ids and recent contacts are the user's alone: the folder 0700, every store 0600, also
    // where an older run left them open.
    void storesArePrivate()
    {
        const QString root = m_dir.path() + "/stores";
        QVERIFY(QDir().mkpath(root));
        // Leaves the folder at 0705, open to others, so that 0700 below can only come from
        // LocalStore.
        QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                        | QFileDevice::ReadOther | QFileDevice::ExeOther);
        LocalStore::setRoot(root);
        QVERIFY(LocalStore::get("zt")->setValue("s", "x"));
        // Gives the permission bits without the file type, or -1 when stat fails, which equals no
        // expected mode.
        auto mode = [](const QString& path) {
            struct stat st;
            return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
        };
        QCOMPARE(mode(root), 0700);
        QCOMPARE(mode(root + "/" + LocalStore::fileNameFor("zt")), 0600);
    }

    void writeErrorIsReportedAndStoresNothing()
    {
        QFile blocker(m_dir.path() + "/file");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        LocalStore::setRoot(blocker.fileName() + "/sub"); // a folder below a file cannot exist
        QString error;
        QVERIFY(!LocalStore::get("zt")->setValue("s", "x", &error));
        QVERIFY(!error.isEmpty());
        // The failed value must not linger in memory, where it would look stored until the next
        // start.
        QVERIFY(!LocalStore::get("zt")->contains("s"));
    }

    void damagedStoreIsAReadError()
    {
        // Written before the store is first opened, under the file name that LocalStore itself
        // would choose.
        QFile f(m_dir.path() + "/" + LocalStore::fileNameFor("zt/settings"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{not json");
        f.close();
        QString error;
        // An absent key gives an invalid value too; only the error text tells damage from absence.
        QVERIFY(!LocalStore::get("zt/settings")->value("isRecordAllow", &error).isValid());
        QVERIFY(!error.isEmpty());
        // Emptied so that the message from the read cannot satisfy the check on the write.
        error.clear();
        QVERIFY(!LocalStore::get("zt/settings")->setValue("isRecordAllow", true, &error));
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLocalStore)
#include "test_localstore.moc"
