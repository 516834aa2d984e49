// The moderators' records and logs: the record editor's order and type round trip, the
// private-message log's layouts, pages, clearing and copying, a log row's translate address,
// and the removed-messages log, on a client with fake links.

#include "core/appsettings.h"
#include "core/preloaderconfig.h"
#include "moderation/smarttextactions.h"
#include "moderation/tools/pageprivs.h"
#include "moderation/tools/privslog.h"
#include "moderation/tools/removedlog.h"
#include "moderation/tools/usereditor.h"
#include "platform/clock/timers.h"
#include "social/socialhooks.h"
#include "unit/session/sessionfixture.h"
#include "utils/str.h"

// The tests cover three tools: the record editor, the private-message log and the removed-messages
// log. The editor talks to the fake chat link through getUserForEdit and saveUser, and the test
// answers those calls. The logs ask through the AppHooks::getLog hook, which init() replaces with
// a recorder; a test answers by calling the stored handler with lines and the cursor of the next
// page. The line readers and the editor's rows are also tested alone, from tables, without a popup
// or a page.
Q_DECLARE_METATYPE(std::optional<PrivsLog::Line>)

namespace {
const QString kTab = QStringLiteral("\t");
// An id of 32 equal characters, such as 32 times "a". The length matters: some log lines join the
// id and the time with nothing between them, and the reader has to know where the id ends.
QString id(char c) { return QString(32, QLatin1Char(c)); }
} // namespace

class TestModerLogs : public QObject
{
    Q_OBJECT
    SessionFixture f;
    ZTUserMe* me = nullptr;
    // One entry per request: the id, type and cursor asked for, then the handler that takes the
    // reply. The newest request is last.
    QList<std::pair<QStringList, AppHooks::LogHandler>> logAsks;
    QStringList logArgs;

    static QString uid(int n) { return SessionFixture::uid(n); }
    PopUpSystem* systemPopup() const { return qobject_cast<PopUpSystem*>(f.zt->popuper->currentPopup()); }

private slots:
    void init()
    {
        f.setUp();
        f.chat->connected = true;
        f.directory->connected = true;
        me = f.logInAs(uid(1), 1000);
        me->setNick("Me");
        // Qt runs all tests on one object, so without this the requests of an earlier test would
        // still be here and the counts would be wrong.
        logAsks.clear();
        AppHooks::get().getLog = [this](const QString& id, const QString& type, AppHooks::LogHandler h, const QString& cursor) {
            logAsks.append({{id, type, cursor}, std::move(h)});
        };
    }
    void cleanup() { f.tearDown(); }

    // Rows are sorted by character code and not as a dictionary would: "Zeta" comes before "alpha"
    // because capitals have the lower codes.
    void editorOrderAndTypes()
    {
        auto* editor = new PopUpUserEdit(f.zt->popuper);
        editor->setUserId(uid(2));
        f.zt->popuper->show(editor);
        // Sends the request for the record, so the user id has to be set by now.
        editor->contentReady();
        QCOMPARE(editor->state(), QStringLiteral("loading"));
        auto asks = f.chat->callsNamed("getUserForEdit");
        QCOMPARE(asks.size(), 1);
        QCOMPARE(asks.first().args, (QVariantList{uid(2)}));
        const QVariantMap nested{{"pack", 3}};
        // One field of each kind, among them a real Boolean in "sex" and the text "true" in
        // "word", which look alike in a row and must not be mixed up on the way back.
        asks.first().onResult(QVariantMap{{"alpha", "a"},
                                          {"Zeta", "z"},
                                          {"money", 100000.0},
                                          {"rounds", 5},
                                          {"ratio", 0.5},
                                          {"sex", true},
                                          {"word", "true"},
                                          {"descr", QVariant()},
                                          {"stickers", nested}});
        QCOMPARE(editor->state(), QStringLiteral("normal"));
        QStringList names;
        for (UserEditModel* r : editor->rows()->list())
            names << r->name();
        QCOMPARE(names, (QStringList{"Zeta", "alpha", "descr", "money", "ratio", "rounds", "sex", "stickers", "word"}));
        // Untouched, every field goes back as it came.
        QVariantMap out;
        QString bad;
        QVERIFY(editor->buildRecord(&out, &bad));
        // The type is checked as well as the value: a whole amount that came as a double must not
        // go back as an integer.
        QCOMPARE(out.value("money").typeId(), QMetaType::Double);
        QCOMPARE(out.value("sex"), QVariant(true));
        QVERIFY(out.value("descr").isNull());
        QCOMPARE(out.value("stickers"), QVariant(nested));
        // Row 3 in the sorted list is "money". Its text is the plain number, with no fraction or
        // exponent.
        QCOMPARE(editor->rows()->at(3)->title(), QStringLiteral("100000"));
    }

    // The type of the original value decides how the typed text is read. With 5 in the field, "7"
    // becomes a 64-bit 7 and "5.5" is refused; with 100.0 in it, "250.5" is fine. A text field
    // takes anything as text, and so does one that was null.
    void editorRoundTrip_data()
    {
        QTest::addColumn<QVariant>("original");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QVariant>("sent");
        QTest::newRow("number stays a number") << QVariant(5) << "7" << true << QVariant(qint64(7));
        QTest::newRow("a double number") << QVariant(100.0) << "250.5" << true << QVariant(250.5);
        QTest::newRow("text in a number") << QVariant(5) << "five" << false << QVariant();
        QTest::newRow("fraction in a whole number") << QVariant(5) << "5.5" << false << QVariant();
        QTest::newRow("true in a Boolean") << QVariant(false) << "true" << true << QVariant(true);
        QTest::newRow("other text in a Boolean") << QVariant(false) << "yes" << false << QVariant();
        QTest::newRow("true in a text stays text") << QVariant("x") << "true" << true << QVariant("true");
        QTest::newRow("a number in a text stays text") << QVariant("x") << "5" << true << QVariant("5");
        QTest::newRow("an edited null is text") << QVariant() << "hello" << true << QVariant("hello");
    }
    void editorRoundTrip()
    {
        QFETCH(QVariant, original);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QVariant, sent);
        UserEditModel row("field", original);
        QSignalSpy titles(&row, &UserEditModel::titleChanged);
        row.setTitle(typed);
        // The row keeps what was typed even when value() refuses it later, so the user can correct
        // the text.
        QCOMPARE(row.title(), typed); // in the row at once
        QCOMPARE(titles.size(), 1);
        QVariant v;
        QCOMPARE(row.value(&v), accepted);
        if (accepted) {
            QCOMPARE(v, sent);
            // Equal QVariants can differ in type, as 7 and 7.0 do, so the type needs a check of
            // its own.
            QCOMPARE(v.typeId(), sent.typeId());
        }
    }

    void editorSaveAndRefusals()
    {
        auto* editor = new PopUpUserEdit(f.zt->popuper);
        editor->setUserId(uid(2));
        f.zt->popuper->show(editor);
        editor->contentReady();
        f.chat->callsNamed("getUserForEdit").first().onResult(QVariantMap{{"id", uid(2)}, {"money", 5}});
        // Sorted, "id" is row 0 and "money" row 1. "lots" is no number, so save() sends nothing
        // and opens a message instead.
        editor->rows()->at(1)->setTitle("lots");
        editor->save();
        QVERIFY(f.chat->callsNamed("saveUser").isEmpty());
        QVERIFY(systemPopup());
        systemPopup()->hide();
        editor->rows()->at(1)->setTitle("9");
        editor->save();
        auto saves = f.chat->callsNamed("saveUser");
        QCOMPARE(saves.size(), 1);
        // The whole record goes out, the untouched id included, and not just the edited field.
        QCOMPARE(saves.first().args.first().toMap(), (QVariantMap{{"id", uid(2)}, {"money", qint64(9)}}));
        // Reply 1 is a refusal: the editor stays open with its rows, so the same record can be
        // saved again. Reply 0 closes it.
        saves.first().onResult(1);
        QCOMPARE(f.popupText(), QStringLiteral("you_are_not_admin"));
        f.zt->popuper->currentPopup()->hide();
        QVERIFY(editor->isShown());
        editor->save();
        f.chat->callsNamed("saveUser").last().onResult(0);
        QVERIFY(!editor->isShown());

        // A refused read: nothing to save.
        auto* refused = new PopUpUserEdit(f.zt->popuper);
        f.zt->popuper->show(refused);
        refused->contentReady();
        // A number in place of a map is the refusal. The editor must leave "loading" even so, but
        // with no rows, and must not be able to save an empty record over the user's.
        f.chat->callsNamed("getUserForEdit").last().onResult(1);
        QCOMPARE(refused->state(), QStringLiteral("normal"));
        QCOMPARE(refused->rows()->count(), 0);
        QVERIFY(!refused->canSave());
        const int before = f.chat->callsNamed("saveUser").size();
        refused->save();
        QCOMPARE(f.chat->callsNamed("saveUser").size(), before);
    }

    // The number of tab-separated fields, 2 to 5, chooses the layout; any other number skips the
    // line. A ">" before the id marks a sent message. With three fields the length of the first
    // one decides: a long one is the id and the time follows alone, while a short one is an
    // address and the second field holds id and time together.
    void privsLayouts_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("read");
        QTest::addColumn<bool>("outgoing");
        QTest::addColumn<QString>("other");
        // -1 means that the line is read but has no time. The 0 of the skipped rows is not
        // compared.
        QTest::addColumn<qint64>("time");
        QTest::addColumn<QString>("text");
        const QString t = "1700000000123";
        // The "xyz" after the 13 digits is ignored: the time ends where its digits do.
        QTest::newRow("2 fields, sent") << ">" + id('a') + t + "xyz" + kTab + "hi" << true << true << id('a')
                                        << qint64(1700000000123) << "hi";
        QTest::newRow("2 fields, received")
            << id('a') + t + kTab + "hi" << true << false << id('a') << qint64(1700000000123) << "hi";
        QTest::newRow("3 fields, long first")
            << ">" + id('b') + kTab + t + kTab + "yo" << true << true << id('b') << qint64(1700000000123) << "yo";
        QTest::newRow("3 fields, short address first") << "10.0.0.1" + kTab + id('c') + t + kTab + "hey" << true
                                                       << false << id('c') << qint64(1700000000123) << "hey";
        QTest::newRow("4 fields") << "10.0.0.1" + kTab + ">" + id('d') + kTab + t + kTab + "four" << true << true
                                  << id('d') << qint64(1700000000123) << "four";
        QTest::newRow("5 fields: time from the fourth") << id('e') + kTab + "10.0.0.1" + kTab + "x" + kTab + t + kTab + "five"
                                                        << true << false << id('e') << qint64(1700000000123) << "five";
        QTest::newRow("6 fields skipped") << id('e') + kTab + "a" + kTab + "b" + kTab + t + kTab + "c" + kTab + "d"
                                          << false << false << "" << qint64(0) << "";
        QTest::newRow("1 field skipped") << id('e') << false << false << "" << qint64(0) << "";
        QTest::newRow("empty skipped") << "" << false << false << "" << qint64(0) << "";
        // "soon" is not a time, and yet the message is kept: losing the time must not lose the
        // text.
        QTest::newRow("no time") << id('f') + kTab + "soon" + kTab + "late" << true << false << id('f') << qint64(-1)
                                 << "late";
    }
    void privsLayouts()
    {
        QFETCH(QString, line);
        QFETCH(bool, read);
        QFETCH(bool, outgoing);
        QFETCH(QString, other);
        QFETCH(qint64, time);
        QFETCH(QString, text);
        const auto l = PrivsLog::readLine(line);
        QCOMPARE(l.has_value(), read);
        // A skipped line has no value, and reading through the empty optional below would be
        // undefined.
        if (!read)
            return;
        QCOMPARE(l->outgoing, outgoing);
        QCOMPARE(l->otherId, other);
        QCOMPARE(l->time.has_value(), time >= 0);
        if (time >= 0)
            QCOMPARE(*l->time, time);
        QCOMPARE(l->text, text);
    }

    void privsPages()
    {
        PagePrivs page;
        page.setUser(me);
        // Starts with a marker, so that copying an empty text can be told from not copying at all.
        QString copied = "unset";
        SocialHooks::get().copyText = [&copied](const QString& t) { copied = t; };
        page.copyAll();
        QCOMPARE(copied, QString()); // empty list: empty text
        page.start();
        QCOMPARE(logAsks.size(), 1);
        QCOMPARE(logAsks.first().first, (QStringList{uid(1), "privs", ""}));
        // Ann's record is complete before the reply arrives, so this test has no directory answer
        // to give.
        ZTUser* ann = PoolUsers::getUserById(id('a'));
        ann->setNick("Ann");
        ann->setIsFullInfo(true);
        ann->setIsPro(true);
        logAsks.first().second({id('a') + "1700000000000" + kTab + "older",
                                ">" + id('a') + "1700000005000" + kTab + "newer", id('a') + kTab + "x" + kTab + "no time"},
                               "c1", {});
        // Three messages and, because the reply carried the cursor "c1", a loader row for the next
        // page. The newest message is first although it came second, and the one without a time is
        // last.
        QTRY_COMPARE(page.allMessages()->count(), 4);
        QCOMPARE(page.allMessages()->state(), QStringLiteral("normal"));
        const auto* first = qobject_cast<SmartText*>(page.allMessages()->at(0));
        QVERIFY(first);
        const_cast<SmartText*>(first)->render(600);
        QVERIFY2(first->getText().contains("newer"), qPrintable(first->getText()));
        auto* untimed = qobject_cast<SmartText*>(page.allMessages()->at(2));
        untimed->render(600);
        QVERIFY(untimed->getText().contains("no time"));
        auto* more = qobject_cast<PageLoader*>(page.allMessages()->at(3));
        QVERIFY(more);
        // Asks for the next page with the cursor the first reply gave.
        more->load();
        QCOMPARE(logAsks.last().first, (QStringList{uid(1), "privs", "c1"}));
        logAsks.last().second({">" + id('a') + "1600000000000" + kTab + "last page"}, "", {});
        // The loader stays in the list and becomes the heading of page 2, and the new message
        // follows it: 3 + 1 + 1 = 5. The empty cursor adds no further loader.
        QTRY_COMPARE(page.allMessages()->count(), 5);
        QCOMPARE(more->state(), QStringLiteral("page"));
        QCOMPARE(more->page(), 2);
        page.copyAll();
        // Of the five rows four are messages, and the copied text has four line breaks.
        QCOMPARE(copied.count("\r\n"), 4);
        QVERIFY(copied.contains("[PRO]"));
        QVERIFY(copied.contains("Ann"));

        // Clearing: the list stays on "not enough coins" and empties on success.
        page.clearAll();
        PopUpSystem* ask = systemPopup();
        QVERIFY(ask);
        QCOMPARE(ask->okBtnText, QStringLiteral("to_delete_privates"));
        QCOMPARE(ask->priceText(), QStringLiteral("400"));
        // Clearing costs coins, so the request leaves only after this OK.
        ask->okClick();
        f.chat->callsNamed("clearPrivs").last().onResult(1);
        QCOMPARE(f.popupText(), QStringLiteral("not_enough_coins"));
        QCOMPARE(page.allMessages()->count(), 5);
        // The refusal has to be closed first, or it could still be the current popup when the
        // second question is looked up.
        f.zt->popuper->currentPopup()->hide();
        page.clearAll();
        systemPopup()->okClick();
        f.chat->callsNamed("clearPrivs").last().onResult(0);
        QCOMPARE(page.allMessages()->count(), 0);
    }

    // The text goes into the part after "#", behind the language. It is encoded as a whole: the
    // space becomes %20 and the slash %2F, since a bare slash would read as one more separator.
    void translateAddress()
    {
        PreloaderConfig::setLANG("ru");
        AppSettings::get().translator = "https://translate.example/";
        SmartText block;
        block.addText("a b/c");
        block.render(300);
        PopUpSmartTextActions actions(&block);
        QCOMPARE(actions.translateUrl().toString(QUrl::FullyEncoded),
                 QStringLiteral("https://translate.example/#auto/ru/a%20b%2Fc"));
        // The language is shared by the whole program, so it is put back for the tests after this
        // one.
        PreloaderConfig::setLANG("en");
    }

    void removedLog()
    {
        // The template "removed" as the client's own texts give it.
        QVERIFY(Str::loadBundleFile("en", QStringLiteral(ZT_BUILD_DIR "/assets/base/en.json")));
        Str::setLocaleChain({"en"});
        QStringList lines;
        // The times rise by 1 ms, so "text 44" is the newest. A line holds the time, then the
        // moderator and the removed text joined by " - ", then the author. The text itself
        // contains another "u." id, which must not be taken for either of them.
        for (int i = 0; i < 45; ++i)
            lines << QString::number(1700000000000LL + i) + kTab + "u." + id('m') + " - "
                         + QString("text %1 u.%2").arg(i).arg(id('z')) + kTab + "u." + id('a');
        // Has two fields where a removal has three, so it is passed over.
        lines << "only" + kTab + "two";
        PageLogRemoveMessage all;
        QCOMPARE(all.logId(), QStringLiteral("remove_message"));
        // Each id is listed once, in the order found, although 45 lines repeat them; the id inside
        // the text is not among them.
        QCOMPARE(PrivsLog::removalIds(lines), (QStringList{id('m'), id('a')}));
        const auto r = PrivsLog::readRemoval(lines.first());
        QVERIFY(r);
        QCOMPARE(r->text, QString("text 0 u.") + id('z'));
        QCOMPARE(r->moderId, id('m'));
        QCOMPARE(r->authorId, id('a'));
        all.start();
        // With no user set, the log's own name stands in for the user id.
        QCOMPARE(logAsks.last().first, (QStringList{"remove_message", "remove_message", ""}));
        logAsks.last().second(lines, "more", {});
        Timers::advance(600); // the directory's batch
        f.answerDirectory({{id('m'), {{"nick", "Moder"}}}, {id('a'), {{"nick", "Author"}}}});
        // The page is busy until the names of the moderator and the author have arrived, because
        // the rows show them.
        QTRY_VERIFY(!all.loading());
        // Of the 45 readable lines the newest 30 are shown, oldest first: 45 - 30 = 15, so row 0
        // is "text 15" and row 29 is "text 44".
        QCOMPARE(all.lines()->count(), 30);
        SmartText* last = all.lines()->at(29);
        last->render(800);
        QVERIFY2(last->getText().contains("text 44"), qPrintable(last->getText()));
        QVERIFY(last->getText().contains("Moder"));
        all.lines()->at(0)->render(800);
        QVERIFY(all.lines()->at(0)->getText().contains("text 15"));

        // A user's log; an empty one ends the wait with no lines.
        PageLogRemoveMessage one;
        one.setUser(PoolUsers::getUserById(id('a')));
        one.start();
        QCOMPARE(logAsks.last().first.first(), id('a'));
        logAsks.last().second({}, {}, {});
        // Checked without waiting: with no ids to look up, there is no directory answer that could
        // end the loading later.
        QVERIFY(!one.loading());
        QCOMPARE(one.lines()->count(), 0);
    }
};

QTEST_MAIN(TestModerLogs)
#include "test_moderlogs.moc"
