// No hook is left silently unset: after the composition root has joined the client, every
// entry of every hook table is installed, or is in the one list of known unset hooks with why.

#include "app/wiring/bridges.h"
#include "app/wiring/unsethooks.h"
#include "support/clientfixture.h"
#include "utils/hooktable.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

// A table of each kind of entry: installed, left at its default, empty.
struct SampleHooks
{
    std::function<void()> installed;
    std::function<int()> keptDefault;
    std::function<void(int)> empty;
    std::function<bool()> pointer;

    ZT_HOOK_TABLE(SampleHooks, installed, keptDefault, empty, pointer)
};

bool yes() { return true; }

} // namespace

class TestHookTables : public QObject
{
    Q_OBJECT
    zt::test::ClientFixture client;

private slots:
    void cleanup() { client.resetClient(); }

    // The check itself: an entry counts as installed only when it holds something other than
    // its default; every unset entry is named, and the list of known ones must agree both ways.
    void theCheckNamesEveryUnsetEntry()
    {
        SampleHooks defaults;
        defaults.installed = [] {};
        defaults.keptDefault = [] { return 1; };
        defaults.pointer = [] { return false; };
        SampleHooks now = defaults;
        now.installed = [] {}; // another callable of the same signature
        now.pointer = &yes;

        const QList<HookTable::Entry> entries = now.hookEntries(defaults);
        QStringList names;
        for (const HookTable::Entry& e : entries)
            names << e.name;
        QCOMPARE(names, (QStringList{"installed", "keptDefault", "empty", "pointer"}));
        const QStringList unset = HookTable::unset("SampleHooks", entries);
        QCOMPARE(unset, (QStringList{"SampleHooks.keptDefault", "SampleHooks.empty"}));

        QCOMPARE(Wiring::hookListMismatches(unset, {{"SampleHooks.keptDefault", "why"}, {"SampleHooks.empty", "why"}}),
                 QStringList());
        const QStringList missing = Wiring::hookListMismatches(unset, {{"SampleHooks.keptDefault", "why"}});
        QCOMPARE(missing.size(), 1);
        QVERIFY2(missing.first().startsWith("SampleHooks.empty: unset"), qPrintable(missing.first()));
        const QStringList stale = Wiring::hookListMismatches(
            unset, {{"SampleHooks.keptDefault", "why"}, {"SampleHooks.empty", "why"}, {"SampleHooks.pointer", "gone"}});
        QCOMPARE(stale.size(), 1);
        QVERIFY2(stale.first().startsWith("SampleHooks.pointer: installed"), qPrintable(stale.first()));

        // Put back, it is unset again.
        now.installed = defaults.installed;
        QVERIFY(HookTable::unset("SampleHooks", now.hookEntries(defaults)).contains("SampleHooks.installed"));
    }

    void everyHookIsInstalledOrListed()
    {
        client.prepare();
        // Joined as zt-main joins it: the composition root, then the portal bridges.
        Bridges::install(client.make(), nullptr);
        const QStringList wrong = Wiring::hookListMismatches(HookTable::allUnset(), Wiring::knownUnsetHooks());
        QVERIFY2(wrong.isEmpty(), qPrintable("\n" + wrong.join('\n')));
        for (auto it = Wiring::knownUnsetHooks().constBegin(); it != Wiring::knownUnsetHooks().constEnd(); ++it)
            QVERIFY2(!it.value().trimmed().isEmpty(), qPrintable(it.key() + " has no reason"));
    }

    // Every struct named ...Hooks or ...Services in the client lists its entries, and every
    // table that lists them is registered (so the check above sees it).
    void everyHookTableTakesPart()
    {
        static const QRegularExpression structStart(R"(\bstruct\s+(\w*(?:Hooks|Services))\s*\{)");
        QStringList unlisted;
        int tables = 0;
        QDirIterator it(QStringLiteral(ZT_SOURCE_DIR "/src"), {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.endsWith("utils/hooktable.h"))
                continue;
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(f.readAll());
            tables += int(text.count(QStringLiteral("ZT_HOOK_TABLE(")));
            for (auto m = structStart.globalMatch(text); m.hasNext();) {
                const auto found = m.next();
                int depth = 0;
                int end = int(found.capturedEnd()) - 1;
                for (; end < text.size(); ++end) {
                    depth += text[end] == '{' ? 1 : text[end] == '}' ? -1 : 0;
                    if (depth == 0)
                        break;
                }
                const QString body = text.mid(found.capturedEnd(), end - found.capturedEnd());
                if (body.contains("std::function") && !body.contains("ZT_HOOK_TABLE("))
                    unlisted << path.mid(int(qstrlen(ZT_SOURCE_DIR)) + 1) + ": " + found.captured(1);
            }
        }
        QVERIFY2(unlisted.isEmpty(), qPrintable("hook tables without ZT_HOOK_TABLE:\n" + unlisted.join('\n')));
        QStringList registered;
        for (const HookTable::Table& t : HookTable::all())
            registered << t.name;
        QVERIFY2(registered.size() == tables, qPrintable(QString("%1 tables list their entries, %2 are registered: %3")
                                                             .arg(tables)
                                                             .arg(registered.size())
                                                             .arg(registered.join(", "))));
    }
};

QTEST_MAIN(TestHookTables)
#include "test_hook_tables.moc"
