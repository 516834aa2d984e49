// The stand-in's letters: "sendLetter" as the connection's user for 20 coins, the addressee
// told, edits only of the sender's own unread letter; the cloud API's mailbox page by page,
// and reading and deleting only by the letter's parties.

#include "rawclient.h"
#include "support/standinprocess.h"

#include <QJsonObject>
#include <QUrlQuery>
#include <QtTest>

using zt::test::StandinProcess;
namespace demo = zt::test::demo;

class TestStandinLetters : public QObject
{
    Q_OBJECT
    StandinProcess standin;

    // Returns null when the connection fails or "logIn" doesn't arrive, so callers must check the
    // pointer before using it. A null session logs in a guest.
    std::unique_ptr<RawClient> login(const char* session)
    {
        auto c = std::make_unique<RawClient>(standin.caFile());
        if (!c->openChat(standin.rtmpUrl("chat", "tcp", "kite7/_definst_"), session) || !c->waitFor("logIn"))
            return nullptr;
        return c;
    }
    QJsonValue api(const QString& method, const char* session, const QList<QPair<QString, QString>>& vars = {})
    {
        QUrlQuery q;
        q.addQueryItem("sid", session);
        q.addQueryItem("inst", "_definst_");
        for (const auto& v : vars)
            q.addQueryItem(v.first, v.second);
        return standin.httpGet("cloud/api/" + method + "?" + q.toString(QUrl::FullyEncoded)).json();
    }
    // True only when the reply is an object whose "error" is the boolean true. Any other reply,
    // even one that is no object, gives false.
    static bool isError(const QJsonValue& v) { return v.toObject().value("error").toBool(); }

private slots:
    void initTestCase() { QVERIFY2(standin.start(), qPrintable(standin.errorString())); }
    // The reset before each test is what lets the checks use absolute numbers, such as a balance
    // of 3000 or 12 unread letters.
    void init() { QVERIFY(standin.reset()); }
    void cleanupTestCase() { standin.stop(); }

    void sending()
    {
        auto boris = login(demo::boris.session); // 3000 coins
        auto alice = login(demo::alice.session);
        auto egor = login(demo::egor.session); // 5 coins
        auto guest = login(nullptr);
        QVERIFY(boris && alice && egor && guest);

        // The arguments are the addressee, the text, the sender's session and the id of a letter
        // to edit, null for a new one. 2 means accepted. The spaces around the text are gone when
        // it is read back below.
        QCOMPARE(boris->call("sendLetter", {demo::alice.id, "  Hello  ", demo::boris.session, QVariant()}).toInt(), 2);
        QVERIFY(boris->waitFor("updateMoney"));
        QCOMPARE(boris->cb.last("updateMoney").value(0).toLongLong(), 3000 - 20);
        QVERIFY(alice->waitFor("onReceivedLetter"));
        // The addressee's callback carries the new letter's id, which all later steps of this test
        // use.
        const QString id = alice->cb.last("onReceivedLetter").value(0).toString();
        const QJsonObject letter = api("get_letter", demo::alice.session, {{"letter_id", id}}).toObject();
        QCOMPARE(letter.value("text").toString(), QString("Hello"));
        QCOMPARE(letter.value("fromId").toString(), QString(demo::boris.id));
        // Fetching the letter doesn't mark it as read, even for the addressee; the edit further
        // down relies on that.
        QVERIFY(!letter.contains("readDate"));

        // refusals: another user's session, a guest, short of coins, nothing to send, no addressee
        QCOMPARE(boris->call("sendLetter", {demo::alice.id, "x", demo::alice.session, QVariant()}).toInt(), 40);
        QCOMPARE(guest->call("sendLetter", {demo::alice.id, "x", "", QVariant()}).toInt(), 40);
        // 5 coins don't cover the price of 20, which has its own code, 1.
        QCOMPARE(egor->call("sendLetter", {demo::alice.id, "x", demo::egor.session, QVariant()}).toInt(), 1);
        QCOMPARE(boris->call("sendLetter", {demo::alice.id, " \n ", demo::boris.session, QVariant()}).toInt(), 45);
        QCOMPARE(boris->call("sendLetter", {demo::boris.id, "me", demo::boris.session, QVariant()}).toInt(), 45);
        // A text of 10001 characters gets the same 45 as a blank one.
        QCOMPARE(boris->call("sendLetter", {demo::alice.id, QString(10001, 'a'), demo::boris.session, QVariant()}).toInt(), 45);

        // edits: only the sender's own letter while unread, and the addressee is not told again
        QCOMPARE(alice->call("sendLetter", {demo::boris.id, "mine?", demo::alice.session, id}).toInt(), 45);
        QCOMPARE(boris->call("sendLetter", {demo::alice.id, "Hello again", demo::boris.session, id}).toInt(), 2);
        QCOMPARE(api("get_letter", demo::alice.session, {{"letter_id", id}}).toObject().value("text").toString(),
                 QString("Hello again"));
        // The accepted edit also brings the sender an "updateMoney", the second after the one for
        // sending.
        QVERIFY(boris->waitFor("updateMoney", 2));
        QCOMPARE(alice->cb.count("onReceivedLetter"), 1);

        // reading: only the addressee; a read letter is no longer editable
        QVERIFY(isError(api("read_letter", demo::boris.session, {{"letter_id", id}})));
        QVERIFY(!isError(api("read_letter", demo::alice.session, {{"letter_id", id}})));
        // The sender sees the read date too. A missing date would convert to 0 and fail the check.
        QVERIFY(api("get_letter", demo::boris.session, {{"letter_id", id}}).toObject().value("readDate").toDouble() > 0);
        QCOMPARE(boris->call("sendLetter", {demo::alice.id, "late", demo::boris.session, id}).toInt(), 45);

        // only the parties see or delete it
        QVERIFY(isError(api("get_letter", demo::egor.session, {{"letter_id", id}})));
        QVERIFY(isError(api("delete_letter", demo::egor.session, {{"letter_id", id}})));
        QVERIFY(isError(api("get_letter", "no-such-session", {{"letter_id", id}})));
        // Must come last: one party's deletion removes the letter for the other as well, as the
        // next check shows.
        QVERIFY(!isError(api("delete_letter", demo::alice.session, {{"letter_id", id}})));
        QVERIFY(isError(api("get_letter", demo::boris.session, {{"letter_id", id}})));
    }

    void mailboxPages()
    {
        auto boris = login(demo::boris.session);
        QVERIFY(boris);
        // 12 letters cost 240 of the 3000 coins and overflow a page of 10. With the letter already
        // there, Alice has 13, which leaves 3 for the second page.
        for (int i = 0; i < 12; ++i)
            QCOMPARE(
                boris->call("sendLetter", {demo::alice.id, QString("n%1").arg(i), demo::boris.session, QVariant()}).toInt(), 2);
        const QJsonObject first = api("get_tvletters", demo::alice.session).toObject();
        QCOMPARE(first.value("letters").toObject().size(), 10);
        // "users" describes the other party of the letters, not the caller.
        QVERIFY(first.value("users").toObject().contains(demo::boris.id));
        QVERIFY(!first.value("users").toObject().contains(demo::alice.id));
        const QString cursor = first.value("next_cursor").toString();
        QVERIFY(!cursor.isEmpty());
        const QJsonObject second = api("get_tvletters", demo::alice.session, {{"start_cursor", cursor}}).toObject();
        QStringList texts;
        for (const auto& v : second.value("letters").toObject())
            texts << v.toObject().value("text").toString();
        // "letters" is an object, iterated by key and not by age, so the texts are sorted to
        // compare them. Cyrillic sorts after the Latin "n".
        texts.sort();
        // The oldest two, and the demo world's present letter from before the start.
        QCOMPARE(texts, (QStringList{"n0", "n1", QString::fromUtf8("Подарок к твоему эфиру!")}));
        // The last page is recognised by having no cursor.
        QVERIFY(!second.contains("next_cursor"));

        const QJsonObject unread = api("get_letters_unread", demo::alice.session).toObject();
        // All 12 come at once, without the page limit of 10, and paging through them above left
        // them unread. The demo world's own letter is not among them.
        QCOMPARE(unread.value("letters").toObject().size(), 12);
        QCOMPARE(api("get_letters_unread", demo::boris.session).toObject().value("letters").toObject().size(), 0);
        // The mailbox also lists sent letters: Boris has none unread, yet his first page is full.
        QCOMPARE(api("get_tvletters", demo::boris.session).toObject().value("letters").toObject().size(), 10);
        QVERIFY(isError(api("get_tvletters", "no-such-session")));
    }
};

QTEST_MAIN(TestStandinLetters)
#include "test_standin_letters.moc"
