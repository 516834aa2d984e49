// The own unread count and the paths that change it: the unread list at log-in, reading and
// deleting a letter, and the server's new-letter notice.

#include "unit/letters/lettersfixture.h"

#include "app/navigator/popupnavigator.h"
#include "letters/lettercallbacks.h"
#include "platform/clock/timers.h"

#include <QtTest>

class TestLettersUnread : public QObject
{
    Q_OBJECT
    LettersFixture f;

    QString ann() const { return SessionFixture::uid(2); }
    // A letter as a list shows it.
    TVLetterModel* letter(const QString& id, ZTUser* from, ZTUser* to, bool read, QObject* parent)
    {
        auto* l = new TVLetterModel(parent);
        l->setId(id);
        l->setFromUser(from);
        l->setToUser(to);
        l->setSendDate(QDateTime::fromMSecsSinceEpoch(1000, Qt::UTC));
        if (read)
            l->setReadDate(QDateTime::fromMSecsSinceEpoch(2000, Qt::UTC));
        return l;
    }
    PopUpLettersUnread* showUnread(const QList<TVLetterModel*>& letters)
    {
        auto* p = new PopUpLettersUnread(f.zt->popuper);
        for (TVLetterModel* l : letters) {
            l->setParent(p);
            p->lettersProvider.append(l);
        }
        f.zt->popuper->show(p);
        return p;
    }
    QByteArray unreadReply(int n, bool withPresent) const
    {
        QStringList letters;
        for (int i = 0; i < n; ++i) {
            QString o = LettersFixture::object(ann(), f.me->id(), 100 + i);
            if (withPresent && i == 1)
                o.insert(o.size() - 1, R"(,"data":{"type":"present","data":{"type":3}})");
            letters << QString("\"k%1\":%2").arg(char('z' - i)).arg(o);
        }
        return QString(R"({"users":{"%1":{"nick":"Ann"}},"letters":{%2}})").arg(ann(), letters.join(',')).toUtf8();
    }

private slots:
    void init()
    {
        f.start();
        PopUpNavigator::registerTarget(
            "PopUpLettersUnread",
            {[this](const QVariantMap&) -> ZTPopup* { return new PopUpLettersUnread(f.zt->popuper); }, {}});
    }
    void cleanup()
    {
        PopUpNavigator::clearTargets();
        f.stop();
    }

    // Letters that read() leaves alone: nothing is sent, the count stays.
    void readChangesNothing_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("toMe");
        QTest::addColumn<bool>("read");
        QTest::newRow("being written: no id") << QString() << true << false;
        QTest::newRow("already read") << QString("L1") << true << true;
        QTest::newRow("not to me") << QString("L1") << false << false;
    }
    void readChangesNothing()
    {
        QFETCH(QString, id);
        QFETCH(bool, toMe);
        QFETCH(bool, read);
        f.me->setLettersUnread(2);
        ZTUser* other = PoolUsers::getUserById(ann());
        QObject owner;
        TVLetterModel* l = letter(id, toMe ? other : f.me, toMe ? f.me : other, read, &owner);
        Letters::read(l);
        Letters::read(nullptr);
        QCOMPARE(f.nam->requests.size(), 0);
        QCOMPARE(f.me->lettersUnread(), 2);
        QVERIFY(f.reported.isEmpty());
    }

    // Reading the letters of the unread list one by one: each leaves the list at once, the
    // count falls after each reply (never below 0, the bridge still told), and the last one
    // closes every unread list, a parked one too.
    void readingEmptiesTheUnreadList()
    {
        ZTUser* other = PoolUsers::getUserById(ann());
        PopUpLettersUnread* parked = showUnread({letter("P1", other, f.me, false, nullptr)});
        PopUpLettersUnread* shown = showUnread(
            {letter("A", other, f.me, false, nullptr), letter("B", other, f.me, false, nullptr)});
        Q_UNUSED(parked);
        f.me->setLettersUnread(1);
        TVLetterModel* a = shown->lettersProvider.at(0);
        TVLetterModel* b = shown->lettersProvider.at(1);

        Letters::read(a);
        QCOMPARE(shown->lettersProvider.count(), 1);
        QVERIFY(a->isRead());
        QCOMPARE(f.nam->pending("read_letter").var("letter_id"), QString("A"));
        QCOMPARE(f.me->lettersUnread(), 1); // not before the reply
        QVERIFY(f.nam->answer("read_letter", "ok"));
        QTRY_COMPARE(f.me->lettersUnread(), 0);

        Letters::read(b);
        QVERIFY(!f.zt->popuper->currentPopup()); // both lists closed, the parked one too
        QCOMPARE(f.zt->popuper->queueLength(), 0);
        QVERIFY(f.nam->answer("read_letter", "ok"));
        QTRY_COMPARE(f.reported, (QList<int>{0, 0}));
        QCOMPARE(f.me->lettersUnread(), 0);
    }

    void failedReadLeavesUnread()
    {
        f.me->setLettersUnread(3);
        QObject owner;
        TVLetterModel* l = letter("L1", PoolUsers::getUserById(ann()), f.me, false, &owner);
        Letters::read(l);
        QVERIFY(f.nam->answer("read_letter", R"({"error":true})"));
        QTRY_VERIFY(!l->isRead());
        QCOMPARE(f.me->lettersUnread(), 3);
    }

    // The count falls only for an unread letter to me; a failed delete puts the letter back
    // at its place and says so.
    void deleting_data()
    {
        QTest::addColumn<bool>("toMe");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QByteArray>("reply"); // empty: the network fails for good
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("unread to me") << true << false << QByteArray("ok") << 1 << true;
        QTest::newRow("read to me") << true << true << QByteArray("ok") << 2 << true;
        QTest::newRow("own unread letter") << false << false << QByteArray("ok") << 2 << true;
        QTest::newRow("refused") << true << false << QByteArray(R"({"error":true})") << 2 << false;
        QTest::newRow("no answer") << true << false << QByteArray() << 2 << false;
    }
    void deleting()
    {
        QFETCH(bool, toMe);
        QFETCH(bool, read);
        QFETCH(QByteArray, reply);
        QFETCH(int, count);
        QFETCH(bool, deleted);
        f.me->setLettersUnread(2);
        ZTUser* other = PoolUsers::getUserById(ann());
        PopUpLettersUnread* shown = showUnread({letter("A", other, f.me, false, nullptr),
                                                letter("B", toMe ? other : f.me, toMe ? f.me : other, read, nullptr),
                                                letter("C", other, f.me, false, nullptr)});
        TVLetterModel* b = shown->lettersProvider.at(1);
        QList<bool> outcome;
        Letters::deleteLetter(b, [&outcome](bool ok) { outcome.append(ok); });
        QCOMPARE(shown->lettersProvider.count(), 2);
        QCOMPARE(f.nam->pending("delete_letter").var("letter_id"), QString("B"));
        if (reply.isEmpty()) {
            for (int i = 0; i <= JSONAPI::MAX_RETRIES; ++i) {
                QTRY_COMPARE(f.nam->openCount("delete_letter"), 1);
                QVERIFY(f.nam->fail("delete_letter"));
                Timers::advance(5000);
            }
        } else {
            QVERIFY(f.nam->answer("delete_letter", reply));
        }
        QTRY_COMPARE(outcome, QList<bool>{deleted});
        QCOMPARE(f.me->lettersUnread(), count);
        QCOMPARE(shown->lettersProvider.indexOf(b), deleted ? -1 : 1);
    }

    void logIn_data()
    {
        QTest::addColumn<int>("letters");
        QTest::newRow("none") << 0;
        QTest::newRow("three, one a present") << 3;
    }
    void logIn()
    {
        QFETCH(int, letters);
        f.me->setLettersUnread(7);
        PopUpNavigator::showLettersUnread();
        QVERIFY(f.nam->answer("get_letters_unread", unreadReply(letters, true)));
        QTRY_COMPARE(f.me->lettersUnread(), letters);
        QCOMPARE(f.reported, QList<int>{letters});
        auto* p = qobject_cast<PopUpLettersUnread*>(f.zt->popuper->currentPopup());
        QCOMPARE(p != nullptr, letters > 0);
        if (!p)
            return;
        QStringList ids;
        for (TVLetterModel* l : p->lettersProvider.list())
            ids << l->id() + (l->isPresent() ? "+present" : "");
        QCOMPARE(ids, (QStringList{"kz", "ky+present", "kx"})); // the reply's order

        // a second log-in's list replaces this one
        QPointer<PopUpLettersUnread> first(p);
        PopUpNavigator::showLettersUnread();
        QVERIFY(f.nam->answer("get_letters_unread", unreadReply(1, false)));
        QTRY_VERIFY(f.zt->popuper->currentPopup() != first);
        QCOMPARE(qobject_cast<PopUpLettersUnread*>(f.zt->popuper->currentPopup())->lettersProvider.count(), 1);
        QCOMPARE(f.zt->popuper->queueLength(), 0);
    }

    void logInReplyNotTaken()
    {
        f.me->setLettersUnread(4);
        PopUpNavigator::showLettersUnread();
        QVERIFY(f.nam->answer("get_letters_unread", "not json"));
        QTRY_COMPARE(f.nam->openCount(), 0);
        QCOMPARE(f.me->lettersUnread(), 4);
        QVERIFY(!f.zt->popuper->currentPopup());
    }

    // The notice: one sound and the count up at once; the letter and its other party, then
    // the line. A letter the own other client sent takes the count back.
    void notice_data()
    {
        QTest::addColumn<bool>("toMe");
        QTest::addColumn<int>("count");
        QTest::newRow("to me") << true << 1;
        QTest::newRow("from my other client") << false << 0;
    }
    void notice()
    {
        QFETCH(bool, toMe);
        QFETCH(int, count);
        LetterCallbacks callbacks;
        callbacks.onReceivedLetter(QVariant("L7"));
        QCOMPARE(f.sounds, 1);
        QCOMPARE(f.me->lettersUnread(), 1);
        QCOMPARE(f.reported, QList<int>{1});
        const auto req = f.nam->pending("get_letter");
        QCOMPARE(req.var("letter_id"), QString("L7"));
        QCOMPARE(req.var("inst"), QString("_definst_"));
        const QString from = toMe ? ann() : f.me->id();
        const QString to = toMe ? f.me->id() : ann();
        QVERIFY(f.nam->answer("get_letter", LettersFixture::object(from, to, 5000).toUtf8()));
        QTRY_COMPARE(f.me->lettersUnread(), count);
        Timers::advance(600); // the directory's batch
        f.answerDirectory({{ann(), QVariantMap{{"nick", "Ann"}}}});
        QTRY_COMPARE(f.lines.size(), 1);
        TVLetterModel* l = f.lines.first();
        QCOMPARE(l->id(), QString("L7"));
        QCOMPARE(l->fromUser()->id(), from);
        QCOMPARE(l->toUser()->id(), to);
        QCOMPARE(l->isToMe(), toMe);
        QCOMPARE(f.sounds, 1);
    }

    void noticeWhoseLetterNeverComes()
    {
        LetterCallbacks callbacks;
        callbacks.onReceivedLetter(QVariant("L8"));
        QVERIFY(f.nam->answer("get_letter", R"({"error":true})"));
        QTRY_COMPARE(f.nam->openCount(), 0);
        QCOMPARE(f.me->lettersUnread(), 1);
        QVERIFY(f.lines.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLettersUnread)
#include "test_letters_unread.moc"
