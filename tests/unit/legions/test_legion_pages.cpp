// The my-legion page's and the notices' own rules over a scripted chat link: what a notice
// says about me and about another user, the create price as shown, a row's click opening the
// member, and a founded legion reported as coins spent.

#include "../session/sessionfixture.h"

#include "layout/legions/legions.h"
#include "layout/legions/pages/legionpages.h"
#include "translator/qntallymere.h"
#include "ui/uicontext.h"
#include "user/poolusers.h"
#include "utils/str.h"

#include <QtTest>

class TestLegionPages : public QObject
{
    Q_OBJECT
    SessionFixture f;

private slots:
    void init()
    {
        f.setUp();
        f.chat->succeed();
        f.directory->succeed();
        f.logInAs(SessionFixture::uid(1), 100);
        // Each notice has a text for me and one for others, and {0} takes the legion's title. The
        // four differ, so a mix-up shows in the comparison.
        Str::setBundle("en", {{"legion_in_me_p", "I joined {0}"},
                              {"legion_in_p", "joined {0}"},
                              {"legion_out_me_p", "I left {0}"},
                              {"legion_out_p", "left {0}"}});
        Str::setLocaleChain({"en"});
    }
    void cleanup()
    {
        // Drops the user actions set by rowClickOpensTheMember(), whose callback refers to a local
        // variable of that test.
        UiContext::reset();
        f.tearDown();
    }

    void noticeTexts_data()
    {
        QTest::addColumn<int>("user");
        QTest::addColumn<bool>("joined");
        QTest::addColumn<QString>("text");
        QTest::newRow("I joined") << 1 << true << "I joined Night songs";
        QTest::newRow("another joined") << 2 << true << "joined Night songs";
        QTest::newRow("I left") << 1 << false << "I left Night songs";
        QTest::newRow("another left") << 2 << false << "left Night songs";
    }
    void noticeTexts()
    {
        QFETCH(int, user);
        QFETCH(bool, joined);
        QFETCH(QString, text);
        LegionModel legion(SessionFixture::uid(5));
        legion.setTitle("Night songs");
        // Uid 1 is the logged-in user, whose own object must be passed for the "I" texts. The cast
        // gives both branches of the conditional one common type.
        ZTUser* u = user == 1 ? static_cast<ZTUser*>(f.zt->me) : PoolUsers::getUserById(SessionFixture::uid(user));
        QCOMPARE(LegionPageTexts::notice(&legion, u, joined), text);
        // A notice without its user or legion says the other user's text, with no title.
        QCOMPARE(LegionPageTexts::notice(nullptr, nullptr, joined), joined ? QString("joined ") : QString("left "));
    }

    void priceGroupsDigits()
    {
        // Groups are parted by a thin space, U+2009, not by an ordinary space or a comma.
        const QChar thin(0x2009);
        QCOMPARE(LegionPageTexts::price(100000), QString("100") + thin + "000");
        QCOMPARE(LegionPageTexts::price(1000), QString("1") + thin + "000");
        QCOMPARE(LegionPageTexts::price(999), QString("999"));
        // Digits are grouped from the right, so the leading group may be shorter: 1234567 gives 1,
        // 234 and 567. Below 1000 there is no separator.
        QCOMPARE(LegionPageTexts::price(1234567), QString("1") + thin + "234" + thin + "567");
    }

    void rowClickOpensTheMember()
    {
        QObject* opened = nullptr;
        // The first callback is the one that opens a user, and it notes whom. The second takes no
        // part in this test.
        UiContext::setUserActions([&opened](QObject* u) { opened = u; }, [](QObject*) {});
        ZTUser* member = PoolUsers::getUserById(SessionFixture::uid(2));
        BoxLegions page;
        page.addUser(member);
        // The click hands over the row, not the user; the page has to find the member in it.
        page.openMember(page.provider().at(0));
        QCOMPARE(opened, member);
        opened = nullptr;
        // A click that yields no row must do nothing, hence the reset just before.
        page.openMember(nullptr);
        QCOMPARE(opened, nullptr);
    }

    void foundingIsReportedAsSpent()
    {
        QStringList events;
        Statistic::eventSink =
            [&events](const QString& category, const QString& action, const QString&, double value, const QVariant&) {
            events << category + " " + action + " " + QString::number(value);
        };
        // Puts my legion id in place as the server's createLegion push would do before the reply
        // arrives.
        f.zt->me->setLegionId(SessionFixture::uid(1));
        BoxLegions page;
        page.createLegion();
        f.chat->callsNamed("createLegion").last().onResult(1); // refused: nothing spent
        page.createLegion();
        // Code 0 is the one reply that reports the price, so two attempts leave one event.
        f.chat->callsNamed("createLegion").last().onResult(0);
        QCOMPARE(events, QStringList{"coins_spent create_legion 100000"});
        // The sink refers to the local list and must not outlive it.
        Statistic::eventSink = {};
    }
};

QTEST_MAIN(TestLegionPages)
#include "test_legion_pages.moc"
