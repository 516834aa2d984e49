// The letter record: its importer from the cloud API's letter object and the shared reading
// of list replies (parties, order, the own record).

#include "unit/session/sessionfixture.h"

#include "core/jsonapi.h"
#include "letters/letters.h"

#include <QSignalSpy>
#include <QtTest>

class TestLettersRecord : public QObject
{
    Q_OBJECT
    SessionFixture f;
    ZTUserMe* me = nullptr;

private slots:
    void init()
    {
        f.setUp();
        me = f.logInAs(SessionFixture::uid(1));
    }
    void cleanup() { f.tearDown(); }

    void fromObject_data()
    {
        QTest::addColumn<QVariantMap>("object");
        QTest::addColumn<qint64>("sendTs");
        QTest::addColumn<qint64>("readTs"); // -1: unread
        QTest::addColumn<bool>("present");
        const QVariantMap base{{"fromId", "a"}, {"toId", "b"}, {"text", "hi :)"}, {"sendDate", 1700000000123.0}};
        QVariantMap absent = base;
        QVariantMap null = base;
        null.insert("readDate", QVariant::fromValue(nullptr));
        QVariantMap zero = base;
        zero.insert("readDate", 0);
        QVariantMap read = base;
        read.insert("readDate", 1700000999000.0);
        QVariantMap present = base;
        present.insert("data", QVariantMap{{"type", "present"}, {"data", QVariantMap{{"type", 7}}}});
        QVariantMap other = base;
        other.insert("data", QVariantMap{{"type", "note"}});
        QTest::newRow("readDate absent") << absent << qint64(1700000000123) << qint64(-1) << false;
        QTest::newRow("readDate null") << null << qint64(1700000000123) << qint64(-1) << false;
        QTest::newRow("readDate 0") << zero << qint64(1700000000123) << qint64(-1) << false;
        QTest::newRow("read") << read << qint64(1700000000123) << qint64(1700000999000) << false;
        QTest::newRow("present letter") << present << qint64(1700000000123) << qint64(-1) << true;
        QTest::newRow("other data is ordinary") << other << qint64(1700000000123) << qint64(-1) << false;
        QTest::newRow("no sendDate") << QVariantMap{{"text", "x"}} << qint64(0) << qint64(-1) << false;
    }
    void fromObject()
    {
        QFETCH(QVariantMap, object);
        QFETCH(qint64, sendTs);
        QFETCH(qint64, readTs);
        QFETCH(bool, present);
        std::unique_ptr<TVLetterModel> l(TVLetterModel::createFromGAE(object, "L1"));
        QCOMPARE(l->id(), QString("L1"));
        QCOMPARE(l->text(), object.value("text").toString());
        QCOMPARE(l->sendDateTS(), sendTs);
        QCOMPARE(l->isRead(), readTs >= 0);
        if (readTs >= 0)
            QCOMPARE(l->readDate().toMSecsSinceEpoch(), readTs);
        QCOMPARE(l->isPresent(), present);
        QVERIFY(!l->fromUser() && !l->toUser()); // the caller sets the parties
    }

    void everyFieldNotifies()
    {
        TVLetterModel l;
        const QMetaObject* mo = l.metaObject();
        for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i)
            QVERIFY2(mo->property(i).hasNotifySignal(), mo->property(i).name());
        QSignalSpy ts(&l, &TVLetterModel::sendDateChanged);
        l.setSendDate(QDateTime::fromMSecsSinceEpoch(5, Qt::UTC));
        QCOMPARE(ts.count(), 1);
        QCOMPARE(l.sendDateTS(), qint64(5));
    }

    // The reply's order, the own record for the own id even when "users" lists it, and a
    // party missing from "users" as the pool's record instead of null.
    void listReply()
    {
        const QString ann = SessionFixture::uid(2);
        const QString bob = SessionFixture::uid(3);
        const QByteArray body = QString(R"({"users":{"%1":{"nick":"Ann"},"%2":{"nick":"Impostor"}},
            "letters":{"z9":{"fromId":"%1","toId":"%2","text":"to me","sendDate":3},
                       "a1":{"fromId":"%2","toId":"%1","text":"mine","sendDate":2},
                       "m5":{"fromId":"%3","toId":"%2","text":"from Bob","sendDate":1}}})")
                                    .arg(ann, me->id(), bob)
                                    .toUtf8();
        me->setNick("Me");
        bool dropped = false;
        const QVariantMap reply = JSONAPI::parseAnswer(body, &dropped).toMap();
        QObject owner;
        const QList<TVLetterModel*> letters = TVLetterModel::readList(reply, JSONAPI::keyOrder(body, "letters"), &owner);
        QCOMPARE(letters.size(), 3);
        QCOMPARE(letters[0]->id(), QString("z9"));
        QCOMPARE(letters[1]->id(), QString("a1"));
        QCOMPARE(letters[2]->id(), QString("m5"));
        QCOMPARE(letters[0]->fromUser()->nick(), QString("Ann"));
        QCOMPARE(letters[0]->toUser(), static_cast<ZTUser*>(me));
        QVERIFY(letters[0]->isToMe() && !letters[0]->isOwn());
        QCOMPARE(letters[1]->fromUser(), static_cast<ZTUser*>(me));
        QVERIFY(letters[1]->isOwn());
        QCOMPARE(me->nick(), QString("Me")); // the reply's record of the own id changes nothing
        QVERIFY(letters[2]->fromUser());
        QCOMPARE(letters[2]->fromUser()->id(), bob);
        QCOMPARE(letters[2]->parent(), &owner);
    }
};

QTEST_GUILESS_MAIN(TestLettersRecord)
#include "test_letters_record.moc"
