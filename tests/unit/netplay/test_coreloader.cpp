// Fetching a core: only systems of the table, only bytes that match their pin, kept in the
// private cache and checked again when read from there.

#include "core/appsettings.h"
#include "pixelmoor/core/coreloader.h"
#include "platform/clock/timers.h"
#include "support/minihttp.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What one fetch reported. done separates an answer with an empty core from no answer at all,
// which the other two fields could not tell apart.
struct Got
{
    bool done = false;
    QByteArray core;
    QString error;
};

// Turns the callback into a return value, so that a test reads top to bottom. After 20 s without
// an answer, done stays false and error says so.
Got fetch(const QString& key, QObject* context)
{
    Got g;
    CoreLoader::fetch(key, context, [&g](const QByteArray& c, const QString& e) {
        g.core = c;
        g.error = e;
        g.done = true;
    });
    // The wait keeps handling this thread's events. It returns as soon as done is set, also when
    // the callback already ran inside fetch.
    if (!QTest::qWaitFor([&] { return g.done; }, 20000))
        g.error = QStringLiteral("no answer");
    return g;
}

} // namespace

class TestCoreLoader : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test and each data row. m_dir outlives them all, so the cache is emptied
    // here; a core kept by one test would otherwise answer the next without a request.
    void init()
    {
        AppSettings::reset();
        CoreLoader::setCacheFolder(m_dir.path() + QStringLiteral("/cores"));
        QDir(m_dir.path() + QStringLiteral("/cores")).removeRecursively();
    }

    // The keys refused for their name carry the right digest as their pin, so only the name can be
    // the reason. An empty pin means that none is inserted.
    void refusals_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("pin"); // "served": the served bytes' digest
        QTest::addColumn<QString>("error");
        QTest::newRow("outside the table") << "psx"
                                           << "served"
                                           << "no core for the system \"psx\"";
        // Ends in the name of a system that has a core, so a check of the last path part alone
        // would let it through.
        QTest::newRow("a path for a key") << "../nes"
                                          << "served"
                                          << "no core for the system \"../nes\"";
        QTest::newRow("no core here") << "gen"
                                      << "served"
                                      << "no core for the system \"gen\"";
        QTest::newRow("no pin") << "nes"
                                << ""
                                << "no pinned core for the system \"nes\"";
        // As long as a real SHA-256 in hex, so it is the value that fails and not the length.
        QTest::newRow("off its pin") << "nes" << QString(64, 'a') << "the core does not match its pin";
    }
    void refusals()
    {
        QFETCH(QString, key);
        QFETCH(QString, pin);
        MiniHttp http;
        http.replies << "core bytes";
        AppSettings::get().contentBase = http.base();
        if (!pin.isEmpty())
            AppSettings::get().corePins.insert(key, pin == "served" ? QString(CoreLoader::sha256Hex("core bytes")) : pin);
        const Got g = fetch(key, this);
        // A refusal has to come through the callback; running out of time is not one.
        QVERIFY(g.done);
        QVERIFY(g.core.isEmpty());
        QTEST(g.error, "error");
        // nothing refused is kept
        QVERIFY(QDir(CoreLoader::cacheFolder()).entryList(QDir::Files).isEmpty());
    }

    // The request count tells where the bytes came from: 1 after the download, still 1 after the
    // cache hit, 2 once the file was changed.
    void aCheckedCoreIsCachedAndCheckedAgain()
    {
        MiniHttp http;
        http.replies << "core bytes";
        AppSettings::get().contentBase = http.base();
        AppSettings::get().corePins.insert("gb", CoreLoader::sha256Hex("core bytes"));
        Got g = fetch("gb", this);
        QCOMPARE(g.core, QByteArray("core bytes"));
        QVERIFY(g.error.isEmpty());
        QCOMPARE(http.requests.size(), 1);
        // The space after the name ends the path in the request line, so a longer name or a query
        // would fail here.
        QVERIFY(http.requests.first().startsWith("GET /kite7/libs/gb.so "));
        QFile cached(CoreLoader::cacheFolder() + "/gb.so");
        // Of the bits in the mask none may be set; the owner's bits are not looked at.
        QCOMPARE(cached.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), QFile::Permissions());

        // from the cache, without the network
        g = fetch("gb", this);
        QCOMPARE(g.core, QByteArray("core bytes"));
        QCOMPARE(http.requests.size(), 1);

        // a cache file that was changed is fetched again
        QVERIFY(cached.open(QIODevice::WriteOnly | QIODevice::Truncate));
        cached.write("changed");
        // Closing writes out the buffer, so the next fetch finds the new bytes on disk.
        cached.close();
        http.replies << "core bytes";
        g = fetch("gb", this);
        QCOMPARE(g.core, QByteArray("core bytes"));
        QCOMPARE(http.requests.size(), 2);
    }

    void aFailedDownloadSaysWhy()
    {
        AppSettings::get().contentBase = QStringLiteral("http://127.0.0.1:9/");
        // Without a pin the fetch would be refused before any download. The value does not matter,
        // since no bytes arrive.
        AppSettings::get().corePins.insert("nes", QString(64, 'b'));
        const Got g = fetch("nes", this);
        QVERIFY(g.core.isEmpty());
        QVERIFY2(g.error.startsWith("the core download failed"), qPrintable(g.error));
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestCoreLoader)
#include "test_coreloader.moc"
