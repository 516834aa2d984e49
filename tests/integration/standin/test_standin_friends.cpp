// The stand-in's friendship, unfollowing, user search and the demo's social traffic: a
// request is settled only by its addressee, with the asker's own platform id; "delete_fan"
// tells the unfollowed user; "search_users" pages through the generated crowd by nick, sex,
// bracket and language; with --demo a member gets a request and a fan a minute after log-in.

#include "rawclient.h"
#include "support/standinprocess.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QUrlQuery>
#include <QtTest>

using zt::test::StandinProcess;
using Vars = QList<QPair<QString, QString>>;
namespace demo = zt::test::demo;

// Two channels are played against each other here: chat connections from login() hear the
// callbacks, while form posts from post() make the web calls that cause them. One process serves
// the slots, and init() resets it before each, so a slot builds its own state and does not depend
// on its neighbours. A callback arrives apart from the post's answer, hence the pattern of
// comparing the answer first and then waiting on the other user's connection. The demo slot runs a
// second process with its own options, which is why login() and post() take the process as a
// parameter.
class TestStandinFriends : public QObject
{
    Q_OBJECT
    StandinProcess standin;

    // Returns null when the connection fails or "logIn" does not come, so a slot must check its
    // pointers with QVERIFY before calling through them.
    std::unique_ptr<RawClient> login(StandinProcess& s, const char* session)
    {
        auto c = std::make_unique<RawClient>(s.caFile());
        if (!c->openChat(s.rtmpUrl("chat", "tcp", "kite7/_definst_"), session) || !c->waitFor("logIn"))
            return nullptr;
        return c;
    }
    QJsonValue post(StandinProcess& s, const QString& method, const Vars& vars)
    {
        QUrlQuery q;
        // Values are encoded before they enter the query because QUrlQuery leaves a "+" alone, and
        // a form decoder reads that as a blank; encoded first, "a+b" travels as "a%2Bb".
        for (const auto& v : vars)
            q.addQueryItem(v.first, QString::fromUtf8(QUrl::toPercentEncoding(v.second)));
        return s
            .httpPost("cloud/api/" + method, q.toString(QUrl::FullyEncoded).toUtf8(), "application/x-www-form-urlencoded")
            .json();
    }
    // Every page of a search, walked by its cursor: the users in order.
    QJsonArray searchAll(const Vars& vars, int* pages)
    {
        QJsonArray all;
        QString cursor;
        *pages = 0;
        // The guard ends the walk after 20 pages, so a server that keeps answering "more" fails a
        // check instead of hanging the test.
        for (int guard = 0; guard < 20; ++guard) {
            Vars v = vars;
            // The first page is asked for without a cursor; later ones repeat the same filters and
            // add the cursor from the page before.
            if (!cursor.isEmpty())
                v.append({"start_cursor", cursor});
            const QJsonObject page = post(standin, "search_users", v).toObject();
            ++*pages;
            const QJsonArray users = page.value("users").toArray();
            // A page holds at most 20 users. A longer one empties the whole result, which the
            // crowd's size check then reports.
            if (users.size() > 20)
                return {};
            for (const auto& u : users)
                all.append(u);
            // "more" is the text "True", not a JSON boolean; toString() on a real boolean would
            // give an empty string and end the walk after one page.
            if (page.value("more").toString() != "True")
                break;
            cursor = page.value("next_curs").toString();
        }
        return all;
    }

private slots:
    void initTestCase() { QVERIFY2(standin.start(), qPrintable(standin.errorString())); }
    void init() { QVERIFY(standin.reset()); }
    void cleanupTestCase() { standin.stop(); }

    void requestsAreSettledByTheirAddressee()
    {
        auto vera = login(standin, demo::vera.session);
        auto alice = login(standin, demo::alice.session);
        QVERIFY(vera && alice);
        // Nobody asked Alice yet.
        QCOMPARE(post(standin, "add_friendship",
                      {{"friend_md5id", demo::vera.id}, {"friend_id", "1003"}, {"sid", demo::alice.session}}),
                 QJsonValue("no such request"));
        // The nick passed here is ignored: the callback below carries "Vera", the asker's own,
        // along with her platform id and her id.
        vera->call("askFriendship", {demo::alice.id, "any nick she types"});
        QVERIFY(alice->waitFor("onAskFriendship"));
        QCOMPARE(alice->cb.last("onAskFriendship"), (QVariantList{"1003", demo::vera.id, "Vera"}));
        // Not with another platform id, not by the asker herself.
        QCOMPARE(post(standin, "add_friendship",
                      {{"friend_md5id", demo::vera.id}, {"friend_id", "1001"}, {"sid", demo::alice.session}}),
                 QJsonValue("no such request"));
        QCOMPARE(post(standin, "add_friendship",
                      {{"friend_md5id", demo::alice.id}, {"friend_id", "1001"}, {"sid", demo::vera.session}}),
                 QJsonValue("no such request"));
        // This repeats the very first post, now that a request exists. It also shows that the two
        // refusals before it left the request waiting.
        QCOMPARE(post(standin, "add_friendship",
                      {{"friend_md5id", demo::vera.id}, {"friend_id", "1003"}, {"sid", demo::alice.session}}),
                 QJsonValue("ok"));
        // Settled once.
        QCOMPARE(post(standin, "add_friendship",
                      {{"friend_md5id", demo::vera.id}, {"friend_id", "1003"}, {"sid", demo::alice.session}}),
                 QJsonValue("no such request"));
    }

    void unfollowingTellsTheIdol()
    {
        auto vera = login(standin, demo::vera.session);
        auto boris = login(standin, demo::boris.session);
        QVERIFY(vera && boris);
        // The following has to exist before it can be removed. The session names the fan and
        // "idol" the one followed, so Boris is told with Vera's id.
        QCOMPARE(post(standin, "add_fan", {{"idol", demo::boris.id}, {"sid", demo::vera.session}}), QJsonValue("ok"));
        QCOMPARE(post(standin, "delete_fan", {{"idol", demo::boris.id}, {"sid", demo::vera.session}}), QJsonValue("ok"));
        QVERIFY(boris->waitFor("onRemoveFan"));
        QCOMPARE(boris->cb.last("onRemoveFan"), QVariantList{demo::vera.id});
    }

    void searchPagesThroughTheCrowd()
    {
        int pages = 0;
        const QJsonArray everybody = searchAll({{"sex", "0"}, {"era", "0"}, {"nick", ""}, {"lang", "any"}}, &pages);
        QVERIFY2(everybody.size() >= 70, qPrintable(QString::number(everybody.size())));
        // The page count is rounded up: 80 users give 99 / 20 = 4 pages and 81 give 100 / 20 = 5,
        // so a full last page must not be followed by an empty one.
        QCOMPARE(pages, (int(everybody.size()) + 19) / 20);
        QSet<QString> ids;
        for (const auto& u : everybody)
            ids.insert(u.toObject().value("id").toString());
        // The set drops repeated ids, so equal sizes mean that no user came on two pages.
        QCOMPARE(ids.size(), everybody.size());

        const int year = QDate::currentDate().year() - 30;
        // Rounds down to the start of a five-year bracket: 1993 - 3 = 1990, which covers 1990 to
        // 1994.
        const int era = year - year % 5;
        const QJsonArray women = searchAll({{"sex", "2"}, {"era", QString::number(era)}, {"nick", ""}, {"lang", "any"}},
                                           &pages);
        for (const auto& v : women) {
            const QJsonObject u = v.toObject();
            QVERIFY(u.value("sex").toBool());
            // The birth date is in milliseconds since the epoch and is read in UTC, so the local
            // zone cannot move a New Year birthday into another year.
            const int born = QDateTime::fromMSecsSinceEpoch(qint64(u.value("dob").toDouble()), Qt::UTC).date().year();
            QVERIFY2(born >= era && born < era + 5, qPrintable(QString::number(born)));
        }
        const QJsonArray ru = searchAll({{"sex", "1"}, {"era", "0"}, {"nick", ""}, {"lang", "ru"}}, &pages);
        for (const auto& v : ru) {
            QVERIFY(!v.toObject().value("sex").toBool());
            const QString lang = v.toObject().value("lang").toString();
            QVERIFY(lang == "ru" || lang.isEmpty());
        }
        const QJsonArray vera = searchAll({{"sex", "0"}, {"era", "0"}, {"nick", "VER"}, {"lang", "any"}}, &pages);
        QVERIFY(std::any_of(vera.begin(), vera.end(),
                            [](const QJsonValue& u) { return u.toObject().value("id").toString() == demo::vera.id; }));
        // Nothing typed changes what is matched beyond the text itself.
        QCOMPARE(searchAll({{"sex", "0"}, {"era", "0"}, {"nick", "' OR 1=1 --"}, {"lang", "any"}}, &pages).size(), 0);
    }

    void demoAsksAndFollowsAMinuteAfterLogIn()
    {
        StandinProcess demoWorld;
        QVERIFY2(demoWorld.start({"--demo"}), qPrintable(demoWorld.errorString()));
        auto vera = login(demoWorld, demo::vera.session);
        QVERIFY(vera);
        // The clock starts once log-in has been seen, a little after the server's own minute
        // began; the 55-second floor leaves room for that.
        const qint64 started = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(vera->waitFor("onAskFriendship", 1, 150000));
        QVERIFY(QDateTime::currentMSecsSinceEpoch() - started >= 55000);
        const QVariantList ask = vera->cb.last("onAskFriendship");
        QCOMPARE(ask.size(), 3);
        const QString asker = ask.value(1).toString();
        QVERIFY(asker.size() == 32 && asker != demo::vera.id);
        QVERIFY(vera->waitFor("onAddFan", 1, 60000));
        const QString fan = vera->cb.last("onAddFan").value(0).toString();
        QVERIFY(fan.size() == 32 && fan != asker && fan != demo::vera.id);
        // The request is a real one: accepting it makes them friends.
        QCOMPARE(post(demoWorld, "add_friendship",
                      {{"friend_md5id", asker}, {"friend_id", ask.value(0).toString()}, {"sid", demo::vera.session}}),
                 QJsonValue("ok"));
        // Disconnects before the explicit stop(), so the process is stopped with no client still
        // attached.
        vera.reset();
        QVERIFY(demoWorld.stop());
    }
};

QTEST_MAIN(TestStandinFriends)
#include "test_standin_friends.moc"
