// The own profile between two real clients against zt-standin: Oleg (this process) buys PRO
// and turns invisibility on, and Polina's client (the same executable started with "--peer")
// leaves him out of her room's user list; he writes her a letter, collects his wages once and
// sees the countdown, opens his account history and reads the lines the stand-in wrote for
// the wages, the letter and the purchase, with her name, the coin changes and the actions'
// texts.

#include "app/layout/ztlayout.h"
#include "app/navigator/popupnavigator.h"
#include "core/ztconfig.h"
#include "layout/chat/panel/boxchatusers.h"
#include "layout/user/meuserinfo.h"
#include "layout/user/pagemeuserinfo.h"
#include "log/pagelogmoney.h"
#include "payment/aboutpro.h"
#include "support/peerclient.h"
#include "translator/zttranslator.h"
#include "ui/smarttext.h"
#include "user/poolusers.h"
#include "user/ztuserme.h"

#include <QGuiApplication>
#include <QtTest>

using namespace zt::test;

namespace {

// Oleg has the coins for PRO and the reputation for wages; Polina and he are friends.
constexpr DemoUser oleg{"9d8c7b6a5f4e3d2c1b0a9f8e7d6c5b4a", "demo-session-oleg", "Oleg"};
constexpr DemoUser polina{"0a1b2c3d4e5f60718293a4b5c6d7e8f9", "demo-session-polina", "Polina"};

// ---- Polina's process

class Peer : public QObject
{
public:
    int run(const QString& settings)
    {
        ZT* zt = startDemoClient(client, settings, polina);
        if (!loggedInToGeneral(zt, polina))
            return 3;
        return serveCommands([zt](const QString& line) {
            if (line == "oleg") {
                // Whether her list shows him now, and his record's invisibility; then the list
                // is asked again for the next question.
                BoxChatUsers* list = zt->ztlayout->userList();
                ZTUser* him = PoolUsers::getUserById(oleg.id);
                const bool listed = list->usersModel()->indexOf(him) >= 0;
                PeerCommands::say(QString("oleg ") + (listed ? "listed" : "absent") + ","
                                  + (him->pro_invisibility() ? "invisible" : "visible"));
                if (!list->loading())
                    list->showOnlineFriends();
            } else if (line == "quit") {
                QCoreApplication::exit(0);
            }
        });
    }

private:
    ClientFixture client;
};

QString textOf(SmartText* row)
{
    if (!row->isFixed())
        row->render(600);
    return row->getText();
}

} // namespace

class TestOwnProfileStandin : public TwoClientTest
{
    Q_OBJECT

private slots:
    void initTestCase() { startStandin(); }
    void init() { QVERIFY(standin.reset()); }
    void cleanup() { stopClients(); }
    void cleanupTestCase() { standin.stop(); }

    void proInvisibilityHistoryAndWages()
    {
        QVERIFY(peer.start(standin.settingsFile()));
        ZT* zt = startDemoClient(client, standin.settingsFile(), oleg);
        QVERIFY(loggedInToGeneral(zt, oleg));
        ZTUserMe* me = zt->me;
        QVERIFY(peer.answers("oleg", "listed,visible"));

        // PRO for a day, then the switch on the info page.
        const int money = me->money();
        auto* pro = new PopUpAboutPro(zt->popuper);
        zt->popuper->show(pro);
        pro->buy(0);
        const qint64 proPrice = PopUpAboutPro::term(0).coins;
        QVERIFY(waitUntil([&] { return me->isPro() && me->money() < money; }, 20000));
        const int afterPro = me->money();
        PopUpMeUserInfo::setCurrentPage("info");
        auto* profile = qobject_cast<PopUpMeUserInfo*>(PopUpNavigator::open("PopUpMeUserInfo"));
        QVERIFY(profile);
        auto* info = qobject_cast<PageMeUserInfo*>(profile->page());
        QVERIFY(info);
        info->act("invisibility");
        QVERIFY(me->pro_invisibility());
        QVERIFY(!standin.waitForCall("api", "set_pro_invisibility", 1, 0, 20000).isEmpty());
        QVERIFY(!standin.waitForCall("chat", "set_pro_invisibility", 1, 0, 20000).isEmpty());
        QVERIFY(peer.answers("oleg", "absent,invisible"));
        QVERIFY(me->pro_invisibility());

        // A letter to Polina for 20 coins.
        int letter = -1;
        zt->connector->call("sendLetter", [&letter](const QVariant& r) { letter = r.toInt(); },
                            {QString(polina.id), QStringLiteral("Hello"), zt->config->sessionId(), QVariant()});
        QVERIFY(waitUntil([&] { return letter >= 0 && me->money() == afterPro - 20; }, 20000));

        // The wages once; the button counts down then.
        QVERIFY(info->wagesReady());
        info->act("wages");
        QVERIFY(waitUntil([&] { return me->wagesTime() > 0; }, 20000));
        const int left = me->wagesTime();
        QVERIFY(!info->wagesReady());
        QVERIFY(waitUntil([&] { return me->wagesTime() < left; }, 5000));
        QVERIFY(info->wagesText() != Str::getBase("me_info_get_wages"));

        // The history, newest first: the wages, the letter to Polina, PRO.
        profile->select("activity");
        auto* activity = qobject_cast<PageLogMoney*>(profile->page());
        QVERIFY(activity);
        QVERIFY(waitUntil([&] { return activity->allMessages()->state() == "normal"; }, 30000));
        QStringList rows;
        for (QObject* o : activity->allMessages()->list())
            if (auto* r = qobject_cast<SmartText*>(o))
                rows << textOf(r);
        QVERIFY(rows.size() >= 4);
        QVERIFY2(rows.at(0).contains(Str::getBase("money_log_got_salary")), qPrintable(rows.at(0)));
        // Her nick (with her PRO mark) and the comma that followed her id.
        QVERIFY2(rows.at(1).contains(Str::getBase("money_log_send_a_message") + " " + polina.nick), qPrintable(rows.at(1)));
        QVERIFY(rows.at(1).endsWith(", "));
        QVERIFY(rows.at(1).contains(" -20  "));
        QVERIFY2(rows.at(2).contains(Str::getBase("money_log_enable_pro")), qPrintable(rows.at(2)));
        QVERIFY(rows.at(2).contains(QString(" -%1  ").arg(proPrice)));
        // The demo history follows in pages.
        QVERIFY(activity->allMessages()->moreRow());
    }
};

ZT_PEER_OFFSCREEN_TEST_MAIN(TestOwnProfileStandin, Peer)
#include "test_ownprofile_standin.moc"
