/*
 * Runs the search rules directly against tables of inputs, then drives the popup through whole
 * searches. A popup test sets the filters, calls startSearch and plays the servers itself: nam
 * answers the cloud and platform requests, f.answerDirectory delivers user records, and
 * Timers::advance moves the clock that delays and time limits run on. init must have logged in and
 * shown the popup before a test body starts. Results are read back through rows(), state() and
 * labelText().
 */
#include "../session/sessionfixture.h"

#include "core/jsonapi.h"
#include "layout/user/usersearch.h"
#include "support/scriptednam.h"
#include "ui/pagedlistmodel.h"
#include "ui/popups/uipopups.h"
#include "user/poolusers.h"
#include "utils/str.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// The user search: its pure rules by table, and the popup over a scripted cloud API and a
// recorded user directory.
class TestUserSearch : public QObject
{
    Q_OBJECT
    SessionFixture f;
    // JSONAPI is given only the raw pointer, so this object must stay alive for as long as it is
    // installed there.
    std::unique_ptr<ScriptedNam> nam;
    PopUpSearch* search = nullptr;

    static QString uid(int n) { return SessionFixture::uid(n); }
    // An id of 32 lower-case hex characters, as a typed id must be.
    static QString hexId(int n) { return QString("abcdef%1").arg(n, 26, 10, QChar('0')); }

    // One search_users reply. "more" goes out as the text "True" or "False", not as a JSON
    // boolean, and next_curs is present even on a last page, so a test can tell whether a leftover
    // cursor is wrongly carried on.
    static QByteArray page(const QList<int>& users, bool more, const QString& cursor = "c")
    {
        QJsonArray list;
        for (int n : users)
            list.append(QJsonObject{{"id", uid(n)}, {"uid", uid(n)}, {"nick", QString("user%1").arg(n)}});
        return QJsonDocument(QJsonObject{{"users", list}, {"next_curs", cursor}, {"more", more ? "True" : "False"}})
            .toJson(QJsonDocument::Compact);
    }
    // The rows shown: user ids, "more", or "page N" for a divider.
    QStringList rows() const
    {
        QStringList out;
        for (QObject* o : search->usersList()->list()) {
            if (auto* u = qobject_cast<ZTUser*>(o))
                out << u->id();
            else if (auto* l = qobject_cast<PageLoader*>(o))
                out << (l->state() == "page" ? QString("page %1").arg(l->page()) : QString("more"));
        }
        // A row that is neither a user nor a PageLoader leaves no entry here, so comparisons cover
        // these two kinds alone.
        return out;
    }
    ZTUser* user(int n, const QString& nick, bool girl, int fame = 0, const QString& lang = {}, int born = 0)
    {
        ZTUser* u = PoolUsers::getUserById(uid(n));
        u->setNick(nick);
        u->setSex(girl);
        u->setFame(fame);
        u->setLang(lang);
        // 0 leaves the birth date invalid, which stands for a user without one. Otherwise the date
        // is 1 June, far enough from New Year that no time zone can change the year.
        u->setDob(born ? QDateTime(QDate(born, 6, 1), QTime(0, 0), Qt::UTC) : QDateTime());
        return u;
    }

private slots:
    void init()
    {
        f.setUp();
        f.chat->succeed();
        f.directory->succeed();
        nam = std::make_unique<ScriptedNam>();
        JSONAPI::setNetwork(nam.get());
        f.zt->config->setInstId("_definst_");
        f.logInAs(uid(1));
        search = new PopUpSearch(f.zt->popuper);
        f.zt->popuper->show(search);
        // Logging in and showing the popup may already have asked the directory for something.
        // Dropping those records leaves each test with its own calls.
        f.directory->calls.clear();
    }
    void cleanup()
    {
        // The network is taken away before nam is destroyed; in the other order JSONAPI would hold
        // a dangling pointer.
        JSONAPI::setNetwork(nullptr);
        nam.reset();
        f.tearDown();
    }

    void ageList_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<int>("over50");
        const QString none = Str::getBase("not_selected"), over = Str::getBase("over_50");
        // For 2025 the first bracket is worth 2025 - 20 = 2005 and the last, 46 - 50, 1975. The
        // closing entry follows one step of five below, at 1970.
        QTest::newRow("multiple of 5") << 2025 << QStringList{none,      "16 - 20", "21 - 25", "26 - 30", "31 - 35",
                                                              "36 - 40", "41 - 45", "46 - 50", over}
                                       << 2025 - 55;
        // For 2027 the ages move while the values stay multiples of five: 2027 - 22 = 2005 again.
        // The last bracket, 43 - 47, is worth 1980, so the closing entry is 1975 and there is one
        // bracket fewer.
        QTest::newRow("two above") << 2027 << QStringList{none,      "18 - 22", "23 - 27", "28 - 32",
                                                          "33 - 37", "38 - 42", "43 - 47", over}
                                   << 2027 - 52;
    }
    void ageList()
    {
        QFETCH(int, year);
        QFETCH(QStringList, labels);
        QFETCH(int, over50);
        const QVariantList list = SearchRules::ageList(year);
        QStringList got;
        for (const QVariant& e : list)
            got << e.toMap().value("label").toString();
        QCOMPARE(got, labels);
        // 0 is the value for no age chosen, and the same 0 goes to the cloud as "era" when the
        // filter is unset.
        QCOMPARE(list.first().toMap().value("value").toInt(), 0);
        QCOMPARE(list.last().toMap().value("value").toInt(), over50);
        // Each bracket's value is the birth year of its oldest age.
        QCOMPARE(list.at(1).toMap().value("value").toInt(), year - labels.at(1).section(" - ", 1).toInt());
    }

    void idExtraction_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("id");
        const QString id = "0123456789abcdef0123456789abcdef";
        QTest::newRow("plain") << id << id;
        // The id is put together from the lower-case hex characters wherever they stand. "ID",
        // "ZZ", blanks and punctuation do not count, so the two parts of 10 and 22 join to 32.
        QTest::newRow("amid others") << "ID: " + id.left(10) + "-ZZ-" + id.mid(10) + " !" << id;
        // The six capitals are skipped like any other foreign character, which leaves 26 of the 32
        // needed and so no id.
        QTest::newRow("upper case is not counted") << QString("0123456789ABCDEF0123456789abcdef") << QString();
        // The count must be exactly 32: a longer run is refused, not cut down.
        QTest::newRow("33 characters") << id + "0" << QString();
        QTest::newRow("a nick") << QString("Anna") << QString();
    }
    void idExtraction()
    {
        QFETCH(QString, text);
        QTEST(SearchRules::extractId(text), "id");
    }

    void numberReading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isNumber");
        QTest::addColumn<QString>("platformId");
        QTest::newRow("digits") << "12345" << true << "12345";
        // The platform id is written from the number read, not from the typed text, so 0x1F
        // becomes "31" and 1e3 becomes "1000".
        QTest::newRow("hexadecimal") << "0x1F" << true << "31";
        QTest::newRow("exponent") << "1e3" << true << "1000";
        QTest::newRow("sign and point") << "-2.5" << true << "-2.5";
        QTest::newRow("letters after digits") << "12a" << false << "";
        // The text has the form of a number but overflows a double, and an infinite value must not
        // become a platform id.
        QTest::newRow("infinite") << "1e999" << false << "";
        QTest::newRow("bare hex prefix") << "0x" << false << "";
    }
    void numberReading()
    {
        QFETCH(QString, text);
        QFETCH(bool, isNumber);
        const auto n = SearchRules::readNumber(text);
        QCOMPARE(n.has_value(), isNumber);
        if (n)
            QTEST(SearchRules::platformId(*n), "platformId");
    }

    void onlineFilter()
    {
        ZTUser* anna = user(2, "Anna Maria", ZTUser::GIRL, 0, "");
        ZTUser* ivan = user(3, "Ivan", ZTUser::BOY, 0, "en");
        // Only the first space goes, from the term and from the nick.
        QVERIFY(SearchRules::onlineMatch(anna, SearchRules::onlineForm("Anna M"), 0, "any"));
        // Case is folded on both sides: "Anna Maria" becomes "annamaria" once its first space is
        // gone, and "Anna M" above becomes "annam", which is a part of it.
        QVERIFY(SearchRules::onlineMatch(anna, SearchRules::onlineForm("annamaria"), 0, "any"));
        // "A b c" is compared as "ab c", so "abc" misses it. The term "a b c" in the next check
        // loses its own first space, becomes "ab c" too, and matches.
        QVERIFY(!SearchRules::onlineMatch(user(4, "A b c", true), SearchRules::onlineForm("abc"), 0, "any"));
        QVERIFY(SearchRules::onlineMatch(user(4, "A b c", true), SearchRules::onlineForm("a b c"), 0, "any"));
        // No language counts as "ru".
        QVERIFY(SearchRules::onlineMatch(anna, "", 0, "ru"));
        QVERIFY(!SearchRules::onlineMatch(ivan, "", 0, "ru"));
        QVERIFY(SearchRules::onlineMatch(ivan, "", 0, "en"));
        // Sex 1 keeps men, 2 women, anything else everybody.
        QVERIFY(SearchRules::onlineMatch(ivan, "", 1, "any") && !SearchRules::onlineMatch(anna, "", 1, "any"));
        QVERIFY(!SearchRules::onlineMatch(ivan, "", 2, "any") && SearchRules::onlineMatch(anna, "", 2, "any"));
        QVERIFY(SearchRules::onlineMatch(ivan, "", 3, "any") && SearchRules::onlineMatch(anna, "", 3, "any"));
    }

    void onlineOrders()
    {
        // Fame and birth year put these four in different orders, and neither is the order of the
        // list, so one sort cannot pass for the other. c has no birth date.
        ZTUser* a = user(2, "a", true, 10, {}, 1990);
        ZTUser* b = user(3, "b", true, 30, {}, 1983);
        ZTUser* c = user(4, "c", true, 20);
        ZTUser* d = user(5, "d", true, 5, {}, 1986);
        QList<ZTUser*> list{a, b, c, d};
        // With no era given the order is by falling fame: 30, 20, 10, 5.
        SearchRules::sortOnline(list, 0);
        QCOMPARE(list, (QList<ZTUser*>{b, c, a, d}));
        // From the year selectEra - 2 (1983): 1983, 1986, 1990, then nobody's birth date.
        SearchRules::sortOnline(list, 1985);
        QCOMPARE(list, (QList<ZTUser*>{b, d, a, c}));
    }

    void onlineSearchFiltersAndSortsByFame()
    {
        ServerState::instance()->setOnlineUsers({{uid(2), true}, {uid(3), true}, {uid(4), true}});
        search->setOnlineOnly(true);
        search->selectSex(2);
        search->startSearch();
        QCOMPARE(search->state(), QString("loading"));
        Timers::advance(1000);
        // Ivan has the highest fame but is dropped by the filter for women; of the other two, Ira
        // with 9 comes before Ola with 5.
        f.answerDirectory({{uid(2), {{"nick", "Ola"}, {"sex", true}, {"fame", 5}}},
                           {uid(3), {{"nick", "Ivan"}, {"sex", false}, {"fame", 50}}},
                           {uid(4), {{"nick", "Ira"}, {"sex", true}, {"fame", 9}}}});
        QCOMPARE(search->state(), QString("normal"));
        QCOMPARE(rows(), (QStringList{uid(4), uid(2)}));
        // An online search works from the server's online list and the directory, so the cloud is
        // not asked.
        QVERIFY(nam->named("search_users").isEmpty());
    }

    void typedIdLoadsThatUserAlone()
    {
        search->setInputNick("  ID: " + hexId(7) + " ");
        search->startSearch();
        Timers::advance(1000);
        f.answerDirectory();
        QCOMPARE(rows(), QStringList{hexId(7)});
        QCOMPARE(search->state(), QString("normal"));
        // A full id settles the search by itself: neither the cloud search nor the platform site
        // is asked.
        QVERIFY(nam->requests.isEmpty());
        // Enter searches again in "normal" (the record is at hand now), not while loading.
        search->enterPressed();
        // searchNumber grows by one with each search begun. The typed id was 1 and Enter makes 2;
        // the search for "x" below makes 3, and Enter while that one loads must leave it at 3.
        QCOMPARE(search->searchNumber(), 2);
        QCOMPARE(rows(), QStringList{hexId(7)});
        search->setInputNick("x");
        search->startSearch();
        QCOMPARE(search->state(), QString("loading"));
        search->enterPressed();
        QCOMPARE(search->searchNumber(), 3);
    }

    void platformIdHeadsTheOfflineResults()
    {
        search->setInputNick("0x1F");
        search->startSearch();
        // 0x1F is read as a number, so the platform site is asked for 31, while the cloud search
        // below still gets the nick exactly as typed.
        const auto site = nam->pending("31");
        QVERIFY2(site.reply, "the platform site is asked for 31");
        QVERIFY(site.url.path().endsWith("social/getuserid/31"));
        QVERIFY(nam->answer("31", QString(R"({"userid":"%1"})").arg(uid(9)).toUtf8()));
        Timers::advance(1000);
        f.answerDirectory();
        const auto sent = nam->pending("search_users");
        QCOMPARE(sent.var("nick"), QString("0x1F"));
        QCOMPARE(sent.var("lang"), QString("any"));
        QCOMPARE(sent.var("era"), QString("0"));
        QVERIFY(!sent.vars().hasQueryItem("start_cursor"));
        QVERIFY(nam->answer("search_users", page({2}, false)));
        // The user named by the platform site comes first, ahead of the cloud's page.
        QCOMPARE(rows(), (QStringList{uid(9), uid(2)}));
    }

    void emptyBracketsWalkDownTo1940()
    {
        search->selectAge(5);
        // Read from the popup, not written as a constant, because the bracket years depend on the
        // year the age list is built for.
        const int first = search->selectEra();
        search->startSearch();
        QStringList eras;
        while (nam->openCount("search_users") > 0) {
            eras << nam->pending("search_users").var("era");
            QVERIFY(nam->answer("search_users", page({}, false)));
            // Each empty bracket makes the popup ask for the one five years earlier. After 1945 it
            // still has 1940 to try; after 1940 nothing is left and it ends in "empty".
            QCOMPARE(search->state(), eras.last().toInt() < 1945 ? QString("empty") : QString("loading"));
        }
        QCOMPARE(eras.first(), QString::number(first));
        QCOMPARE(eras.last(), QString("1940"));
        // Both ends are multiples of five, so the division is exact: a first era of 1985 would
        // give 45 / 5 + 1 = 10 requests.
        QCOMPARE(eras.size(), (first - 1940) / 5 + 1);
        QCOMPARE(search->labelText(), Str::getBase("search_empty"));
    }

    void gatheredUsersShowWithTheFirstFurtherPage()
    {
        search->selectAge(3);
        const int era = search->selectEra();
        search->startSearch();
        // This bracket is used up after one user. That user is held back and the popup goes on
        // loading from the next bracket.
        QVERIFY(nam->answer("search_users", page({2}, false)));
        QCOMPARE(search->state(), QString("loading"));
        QCOMPARE(nam->pending("search_users").var("era"), QString::number(era - 5));
        QVERIFY(nam->answer("search_users", page({3, 4}, true, "c1")));
        QCOMPARE(search->state(), QString("normal"));
        QCOMPARE(rows(), (QStringList{uid(2), uid(3), uid(4), "more"}));
        // The next page goes on in the stored bracket, from the cursor.
        search->usersList()->moreRow()->load();
        const auto next = nam->pending("search_users");
        QCOMPARE(next.var("era"), QString::number(era - 5));
        QCOMPARE(next.var("start_cursor"), QString("c1"));
        // The stored bracket ends here, so the walk moves to era - 10. This reply carries the
        // default cursor "c", which belongs to the finished bracket and must not be sent with the
        // new one.
        QVERIFY(nam->answer("search_users", page({5}, false)));
        QCOMPARE(nam->pending("search_users").var("era"), QString::number(era - 10));
        QVERIFY(!nam->pending("search_users").vars().hasQueryItem("start_cursor"));
        QVERIFY(nam->answer("search_users", page({6}, true, "c2")));
        // Users 5 and 6 came in two replies from two brackets but form one page, under a single
        // divider.
        QCOMPARE(rows(), (QStringList{uid(2), uid(3), uid(4), "page 2", uid(5), uid(6), "more"}));
    }

    void stalePagesAreDropped()
    {
        search->startSearch();
        search->setInputNick("b");
        search->startSearch();
        // A new search does not cancel the old request. Both stay open, and the late reply to the
        // first must be ignored when it arrives.
        QCOMPARE(nam->openCount("search_users"), 2);
        QVERIFY(nam->answer("search_users", page({2}, false)));
        QCOMPARE(search->state(), QString("loading"));
        QVERIFY(rows().isEmpty());
        QVERIFY(nam->answer("search_users", page({3}, false)));
        QCOMPARE(rows(), QStringList{uid(3)});
    }

    void failuresEndInEmptyWithTheErrorText()
    {
        // The request fails for good (after its retries).
        search->startSearch();
        // Each round fails the open request and gives a retry time to go out. The limit of 10
        // keeps endless retries from hanging the test; the state check below would then fail
        // instead.
        for (int i = 0; i < 10 && nam->openCount("search_users") > 0; ++i) {
            QVERIFY(nam->fail("search_users"));
            Timers::advance(5000);
        }
        QCOMPARE(search->state(), QString("empty"));
        QCOMPARE(search->labelText(), Str::getBase("error"));
        // A reply dropped for its "error" member.
        search->startSearch();
        QVERIFY(nam->answer("search_users", R"({"error":true})"));
        // The dropped reply is not expected to end the search at once; by this time on the clock
        // the popup must have given up waiting.
        Timers::advance(200000);
        QCOMPARE(search->state(), QString("empty"));
        QCOMPARE(search->labelText(), Str::getBase("error"));
        // A typed id the directory never answers.
        search->setInputNick(hexId(8));
        search->startSearch();
        Timers::advance(200000);
        QCOMPARE(search->state(), QString("empty"));
        QCOMPARE(search->labelText(), Str::getBase("error"));
    }

    void pickersSetTheFilters()
    {
        search->openSexPicker();
        auto* list = qobject_cast<PopUpList*>(f.zt->popuper->currentPopup());
        QVERIFY(list);
        QCOMPARE(list->title(), Str::getBase("select_sex"));
        QCOMPARE(list->height, 3 * 39 + 55);
        list->choose(2);
        QCOMPARE(f.zt->popuper->currentPopup(), search);
        QCOMPARE(search->sex(), 2);
        QCOMPARE(search->sexLabel(), Str::getBase("gender") + ": " + Str::getBase("search_sex_women"));
        search->openLangPicker();
        auto* langs = qobject_cast<PopUpSelectLanguageForSearch*>(f.zt->popuper->currentPopup());
        QVERIFY(langs);
        QCOMPARE(langs->langs().size(), 18);
        QCOMPARE(langs->langs().first().toMap().value("id").toString(), QString("any"));
        langs->choose(2);
        QCOMPARE(search->lang(), QString("ru"));
        QCOMPARE(search->langLabel(), Str::getBase("popup_setting_language", {QString::fromUtf8("Русский")}));
        // Neither starts a search.
        QCOMPARE(search->state(), QString("start"));
        // Choosing a filter only stores it; requests begin with startSearch.
        QVERIFY(nam->requests.isEmpty());
    }
};

QTEST_MAIN(TestUserSearch)
#include "test_user_search.moc"
