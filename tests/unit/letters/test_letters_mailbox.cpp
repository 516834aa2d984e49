// The mailbox's rows: "get_tvletters" page by page, each page newest first, the more row
// turning into the divider of the page below it, and the states of an empty, failed or
// dropped reply.

#include "unit/letters/lettersfixture.h"

#include <QtTest>

class TestLettersMailbox : public QObject
{
    Q_OBJECT
    LettersFixture f;

    // A page of letters to the own user from Ann, sent at the given times, and a cursor.
    QByteArray page(const QList<qint64>& times, const QString& cursor = {}) const
    {
        QStringList letters;
        for (qint64 t : times)
            letters << QString("\"L%1\":%2").arg(t).arg(LettersFixture::object(SessionFixture::uid(2), f.me->id(), t));
        QString body = QString(R"({"users":{"%1":{"nick":"Ann"}},"letters":{%2}})")
                           .arg(SessionFixture::uid(2), letters.join(','));
        if (!cursor.isEmpty())
            body.insert(body.size() - 1, QString(",\"next_cursor\":\"%1\"").arg(cursor));
        return body.toUtf8();
    }
    // Each row: the letter's send time, or "more"/"loading"/"error", or "page N".
    static QStringList rows(PagedListModel* m)
    {
        QStringList out;
        for (QObject* o : m->list()) {
            if (auto* l = qobject_cast<TVLetterModel*>(o))
                out << QString::number(l->sendDateTS());
            else if (auto* p = qobject_cast<PageLoader*>(o))
                out << (p->state() == "page" ? QString("page %1").arg(p->page()) : p->state());
        }
        return out;
    }

private slots:
    void init() { f.start(); }
    void cleanup() { f.stop(); }

    void threePages()
    {
        PopUpLetters box;
        PagedListModel* m = box.lettersProvider();
        QCOMPARE(m->state(), QString("loading"));
        m->loadFirst();
        m->loadFirst(); // once
        QCOMPARE(f.nam->openCount("get_tvletters"), 1);
        const auto first = f.nam->pending("get_tvletters");
        QVERIFY(!first.vars().hasQueryItem("start_cursor"));
        QCOMPARE(first.var("inst"), QString("_definst_"));
        QVERIFY(f.nam->answer("get_tvletters", page({10, 30, 20}, "c2")));
        QTRY_COMPARE(m->state(), QString("normal"));
        QCOMPARE(rows(m), (QStringList{"30", "20", "10", "normal"}));

        m->moreRow()->load();
        m->moreRow()->load(); // one click asks for one page
        QCOMPARE(f.nam->openCount("get_tvletters"), 1);
        QCOMPARE(f.nam->pending("get_tvletters").var("start_cursor"), QString("c2"));
        QCOMPARE(rows(m).last(), QString("loading"));
        QVERIFY(f.nam->answer("get_tvletters", page({5, 9}, "c3")));
        QTRY_COMPARE(m->loadPages(), 2);
        m->moreRow()->load();
        QCOMPARE(f.nam->pending("get_tvletters").var("start_cursor"), QString("c3"));
        QVERIFY(f.nam->answer("get_tvletters", page({1, 3})));
        QTRY_COMPARE(m->loadPages(), 3);
        // each page sorted alone, never merged; no more row after the last page
        QCOMPARE(rows(m), (QStringList{"30", "20", "10", "page 2", "9", "5", "page 3", "3", "1"}));
        QVERIFY(!m->moreRow());
        auto* l = qobject_cast<TVLetterModel*>(m->at(0));
        QCOMPARE(l->fromUser()->nick(), QString("Ann"));
        QVERIFY(l->isToMe());
    }

    void emptyPages_data()
    {
        QTest::addColumn<QString>("cursor");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("no letters, no cursor") << QString() << QString("empty") << QStringList{};
        QTest::newRow("no letters, a cursor") << QString("c2") << QString("normal") << QStringList{"normal"};
    }
    void emptyPages()
    {
        QFETCH(QString, cursor);
        QFETCH(QString, state);
        QFETCH(QStringList, rows);
        PopUpLetters box;
        box.lettersProvider()->loadFirst();
        QVERIFY(f.nam->answer("get_tvletters", page({}, cursor)));
        QTRY_VERIFY2(box.lettersProvider()->state() == state, qPrintable(AppContext::lastError() + " " + page({}, cursor)));
        QCOMPARE(this->rows(box.lettersProvider()), rows);
    }

    // A refused or unreadable reply ends the loading with an error, on the first page as on
    // a later one, where a click asks again.
    void failures_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("error member") << QByteArray(R"({"error":true})");
        QTest::newRow("not JSON") << QByteArray("<html>");
    }
    void failures()
    {
        QFETCH(QByteArray, reply);
        PopUpLetters box;
        PagedListModel* m = box.lettersProvider();
        m->loadFirst();
        QVERIFY(f.nam->answer("get_tvletters", reply));
        QTRY_COMPARE(m->state(), QString("error"));

        PopUpLetters second;
        PagedListModel* n = second.lettersProvider();
        n->loadFirst();
        QVERIFY(f.nam->answer("get_tvletters", page({7}, "c2")));
        QTRY_COMPARE(n->state(), QString("normal"));
        n->moreRow()->load();
        QVERIFY(f.nam->answer("get_tvletters", reply));
        QTRY_COMPARE(rows(n), (QStringList{"7", "error"}));
        QCOMPARE(n->state(), QString("normal"));
        n->moreRow()->load();
        QCOMPARE(f.nam->pending("get_tvletters").var("start_cursor"), QString("c2"));
        QVERIFY(f.nam->answer("get_tvletters", page({4})));
        QTRY_COMPARE(rows(n), (QStringList{"7", "page 2", "4"}));
    }
};

QTEST_GUILESS_MAIN(TestLettersMailbox)
#include "test_letters_mailbox.moc"
