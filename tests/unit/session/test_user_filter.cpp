/*
 * Checks that the list model and the plain matching function keep the same users for a given text.
 * Five users are built once and shared by the tests, so the last test, which renames one user and
 * adds another, puts the list back afterwards. Expected results are written as the last digit of
 * each id, so comparing them checks order as well as membership.
 */
#include "user/userfilter.h"
#include "utils/objectlistmodel.h"

#include <QSignalSpy>
#include <QTest>

// The user filter over a small list: nick by case-blind containment of the trimmed term,
// platform id by exact equality with the untouched text, the source order kept.
class TestUserFilter : public QObject
{
    Q_OBJECT
    ObjectListModel<ZTUser> users;
    QList<ZTUser*> owned;

    // Pads the id to 32 characters: "1" becomes u, thirty zeros and 1. The user also goes into
    // owned, which the cleanup deletes, so one taken out of the model is still freed.
    ZTUser* add(const QString& id, const QString& nick, const QString& platformId)
    {
        auto* u = new ZTUser(QString("u%1").arg(id, 31, QChar('0'))); // a member's id
        u->setNick(nick);
        u->setZelvara_id(platformId);
        owned.append(u);
        users.append(u);
        return u;
    }

    static QStringList ids(const QList<ZTUser*>& list)
    {
        QStringList out;
        for (ZTUser* u : list)
            out.append(u->id().right(1));
        return out;
    }

private slots:
    void initTestCase()
    {
        add("1", "Marta", "100234");
        add("2", "BigMARTin", "555");
        add("3", "m a r", "777");
        add("4", "Olga 1002", "9");
        add("5", "Ann", "1002");
    }
    void cleanupTestCase() { qDeleteAll(owned); }

    void filter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("empty") << "" << QStringList{"1", "2", "3", "4", "5"};
        QTest::newRow("blanks only") << "  \t " << QStringList{"1", "2", "3", "4", "5"};
        QTest::newRow("any case, anywhere; letters split by a blank dropped") << "mar" << QStringList{"1", "2"};
        QTest::newRow("capitals and blanks trimmed") << "  MART " << QStringList{"1", "2"};
        QTest::newRow("the split letters as typed") << "m a r" << QStringList{"3"};
        // User 4 is kept for the nick "Olga 1002" and user 5 for the platform id; user 1's 100234
        // merely begins with the term.
        QTest::newRow("platform id exact") << "1002" << QStringList{"4", "5"};
        QTest::newRow("platform id with a trailing blank: nick only") << "1002 " << QStringList{"4"};
        QTest::newRow("platform id whole, not a part") << "55" << QStringList{};
        QTest::newRow("nobody") << "zz" << QStringList{};
    }
    void filter()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, kept);
        UserFilterModel list;
        list.setSourceModel(&users);
        list.setFilterText(text);
        QCOMPARE(ids(list.shownUsers()), kept);
        QList<ZTUser*> byFunction;
        for (ZTUser* u : users.list())
            if (UserFilter::matches(u, text))
                byFunction.append(u);
        QCOMPARE(ids(byFunction), kept);
    }

    void rowOfFilteredListIsItsUser()
    {
        UserFilterModel list;
        list.setSourceModel(&users);
        list.setFilterText("1002");
        QCOMPARE(list.count(), 2);
        // Source rows 3 and 4 pass, so filtered row 1 is source row 4; row 2 is past the end and
        // gives null.
        QCOMPARE(list.userAt(1), users.at(4));
        QCOMPARE(list.userAt(2), nullptr);
    }

    void clearingRestoresTheOrderAndFollowsTheSource()
    {
        UserFilterModel list;
        list.setSourceModel(&users);
        // Created after the source is set, so it counts just the later changes: 5 to 2 rows, 2 to
        // 3, 3 to 2, then 2 to 6.
        QSignalSpy counts(&list, &UserFilterModel::countChanged);
        list.setFilterText("mar");
        QCOMPARE(list.count(), 2);
        ZTUser* late = add("6", "Amaranth", "");
        QCOMPARE(ids(list.shownUsers()), (QStringList{"1", "2", "6"}));
        users.at(1)->setNick("Boris");
        QCOMPARE(ids(list.shownUsers()), (QStringList{"1", "6"}));
        list.setFilterText("");
        QCOMPARE(ids(list.shownUsers()), (QStringList{"1", "2", "3", "4", "5", "6"}));
        QVERIFY(counts.count() >= 3);
        users.at(1)->setNick("BigMARTin");
        users.removeOne(late);
    }
};

QTEST_GUILESS_MAIN(TestUserFilter)
#include "test_user_filter.moc"
