// The stand-in's registries of feature areas: a call or method name has one owner, and a
// second claim stops the start with both owners named.

#include "standin/apimethods.h"
#include "standin/chatserver.h"
#include "standin/chatservice.h"
#include "standin/listeners.h"
#include "standin/standin.h"

#include "standin/world.h"

#include <QTest>
#include <limits>

using namespace standin;

namespace {

// Claims the names it is given, each as often as it is listed.
class Claimer : public ChatService
{
public:
    // Claims the names while it is being built. The name "claimer" is what the error texts show as
    // owner. The handlers only send an empty result, as no client calls them here.
    Claimer(ChatServer& server, const QStringList& names)
        : ChatService(server, "claimer")
    {
        for (const auto& n : names)
            handle(n, [](ChatClient&, const QVariantList&, const rtmp::Reply& r) { r.result(); });
    }
};

} // namespace

// Covers the two registries, chat calls on ChatServer and methods on ApiMethods, and the checks on
// values sent by clients. Neither registry throws on a second claim: it keeps an error text, which
// the tests read afterwards.
class tst_StandinServices : public QObject
{
    Q_OBJECT

private slots:
    // Counts and prices from clients: whole numbers only; ids match as a whole string (a
    // line break after an id is no id).
    void numbersAndIdsFromClients_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("whole");
        QTest::newRow("whole double") << QVariant(5.0) << true;
        QTest::newRow("int") << QVariant(7) << true;
        QTest::newRow("negative") << QVariant(-3.0) << true;
        QTest::newRow("a fraction") << QVariant(1.5) << false;
        // QVariant could turn this text into 5, but the type has to be a number already.
        QTest::newRow("text") << QVariant("5") << false;
        QTest::newRow("text with a line break") << QVariant("5\n") << false;
        // 1e300 has no fraction, yet it is far above 2^53, from where a double no longer holds
        // every whole number, and it would not fit in a qint64.
        QTest::newRow("beyond 2^53") << QVariant(1e300) << false;
        QTest::newRow("infinity") << QVariant(std::numeric_limits<double>::infinity()) << false;
        QTest::newRow("none") << QVariant() << false;
    }
    void numbersAndIdsFromClients()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, whole);
        qint64 n = 0;
        QCOMPARE(ChatService::wholeNumber(value, &n), whole);
        // The output is looked at only after success; for a refused value only the return value is
        // tested.
        if (whole)
            QCOMPARE(double(n), value.toDouble());
        const QString id(32, 'a');
        QVERIFY(World::isUserId(id));
        // In a regular expression "$" also matches before a final line break, so a check ended
        // that way would let this id through.
        QVERIFY(!World::isUserId(id + "\n"));
    }


    void chatCallNamesHaveOneOwner_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("error"); // empty: starts
        // No Claimer is added in this row, which shows that the server's own services do not clash
        // among themselves.
        QTest::newRow("the list alone") << QStringList{} << QString();
        QTest::newRow("a new name") << QStringList{"giveFlowers"} << QString();
        // The server's own chat service has the name first, so it comes first in the message.
        QTest::newRow("a name of the list")
            << QStringList{"sendMessage"} << QString("\"sendMessage\" is registered by chat and by claimer");
        // A second claim is an error even when the owner is the same.
        QTest::newRow("twice by one service") << QStringList{"giveFlowers", "giveFlowers"}
                                              << QString("\"giveFlowers\" is registered by claimer and by claimer");
    }
    void chatCallNamesHaveOneOwner()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, error);
        // Declared before the server, which refers to it, so it is destroyed after it.
        Standin s(Options{});
        ChatServer server(s);
        if (!names.isEmpty())
            server.addService(std::make_unique<Claimer>(server, names));
        QVERIFY2(server.setupError().contains(error), qPrintable(server.setupError()));
        // Every string contains the empty one, so the check above proves nothing for rows without
        // an error; this one does.
        QCOMPARE(server.setupError().isEmpty(), error.isEmpty());
        if (!error.isEmpty()) {
            QString why;
            // The clash does not stop the setup itself; it comes out here, where listen must
            // refuse, pass the text on and leave the tcp port at 0.
            QVERIFY(!server.listen(QSslConfiguration(), {}, &why));
            QVERIFY2(why.contains(error), qPrintable(why));
            QVERIFY(server.listeners()->ports().value("tcp").toInt() == 0);
        }
    }

    void apiMethodNamesHaveOneOwner()
    {
        ApiMethods api = ApiMethods::standard();
        QCOMPARE(api.error(), QString());
        QVERIFY(api.find("get_friends"));
        QVERIFY(!api.find("get_presents"));
        // The area set here is the owner of the methods added after it, which is why the message
        // below ends with "presents".
        api.setArea("presents");
        api.add("get_presents", [](const HttpRequest&, Standin&) { return QJsonValue(1); });
        QCOMPARE(api.error(), QString());
        api.add("get_friends", [](const HttpRequest&, Standin&) { return QJsonValue(2); });
        QCOMPARE(api.error(), QString("the method \"get_friends\" is added by friends and by presents"));
    }
};

QTEST_GUILESS_MAIN(tst_StandinServices)
#include "test_standin_services.moc"
