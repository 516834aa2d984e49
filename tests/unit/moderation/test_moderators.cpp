// The moderators: the role checks and the menu's blocks, the server's appointment callbacks,
// the police list and the moderator menu's calls and replies, on a client with fake links.

#include "core/appsettings.h"
#include "core/moder.h"
#include "moderation/moderation.h"
#include "moderation/moderationcallbacks.h"
#include "moderation/moderroles.h"
#include "moderation/tools/moderactions.h"
#include "platform/clock/clock.h"
#include "platform/clock/timers.h"
#include "translator/callbackrouter.h"
#include "unit/session/sessionfixture.h"

// The tests play both ends of the moderator tools. Server callbacks go in by name through
// dispatch() and change the role map in f.zt->state; the menu opened by menu() acts on Ann, and
// its actions are recorded as calls on the fake chat link. A test then answers a recorded call
// through onResult and looks at the popup that is current. The granting of Pro and the opening of
// other popups go through replaceable services, which the last two tests fill with recorders.
class TestModerators : public QObject
{
    Q_OBJECT
    SessionFixture f;
    ZTUserMe* me = nullptr;
    ZTUser* ann = nullptr;

    static QString uid(int n) { return SessionFixture::uid(n); }
    // Goes through the connector's router, by the callback's name, as a server message would. A
    // failed QVERIFY2 leaves this helper alone: the test is marked as failed, but its next lines
    // still run.
    void dispatch(const QString& name, const QVariantList& args)
    {
        QString error;
        QVERIFY2(f.zt->connector->router()->dispatch(name, args, nullptr, &error), qPrintable(error));
    }
    // Makes a new menu at each call, so a test can go on after an action has closed the one
    // before. The user is set before show(), so the menu never opens without its subject.
    PopupModerActions* menu()
    {
        auto* p = new PopupModerActions(f.zt->popuper);
        p->setUserObject(ann);
        f.zt->popuper->show(p);
        return p;
    }
    // Null when nothing is open and also when the current popup is of another class, so a test
    // that expects a question checks the result first.
    PopUpSystem* systemPopup() const { return qobject_cast<PopUpSystem*>(f.zt->popuper->currentPopup()); }
    // Gives the real class of the current popup through its meta-object, or an empty string when
    // none is open. A test can thus name a popup without including its header.
    QString shownClass() const
    {
        ZTPopup* p = f.zt->popuper->currentPopup();
        return p ? QString::fromLatin1(p->metaObject()->className()) : QString();
    }

private slots:
    void init()
    {
        f.setUp();
        f.chat->connected = true;
        f.directory->connected = true;
        me = f.logInAs(uid(1), 100000);
        me->setNick("Me");
        ann = PoolUsers::getUserById(uid(2));
        ann->setNick("Ann");
        ann->setIsFullInfo(true);
    }
    void cleanup()
    {
        // These ids are in the application's settings and not in the fixture. Left in place, the
        // super-administrator row of blocks() would raise the own user's rights in the tests that
        // follow.
        AppSettings::get().superAdminIds.clear();
        f.tearDown();
    }

    // The first three columns are the situation, the last three the blocks expected. Temporary and
    // permanent moderators get none of the three blocks; a sheriff gets one, the owner of the
    // instance two and a super-administrator all three.
    void blocks_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("superadmin");
        QTest::addColumn<bool>("ownInstance");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("sheriff");
        QTest::addColumn<bool>("superBlock");
        QTest::newRow("plain user") << 0 << false << false << false << false << false;
        QTest::newRow("temporary moderator") << Moder::TEMP << false << false << false << false << false;
        QTest::newRow("permanent moderator") << Moder::PERM << false << false << false << false << false;
        QTest::newRow("sheriff") << Moder::SHERIF << false << false << false << true << false;
        QTest::newRow("own instance: administrator") << 0 << false << true << true << true << false;
        QTest::newRow("super-administrator") << 0 << true << false << true << true << true;
    }
    void blocks()
    {
        QFETCH(int, kind);
        QFETCH(bool, superadmin);
        QFETCH(bool, ownInstance);
        QFETCH(bool, admin);
        QFETCH(bool, sheriff);
        QFETCH(bool, superBlock);
        // Kind 0 writes no entry, so the user is missing from the map instead of being in it with
        // a zero.
        if (kind)
            f.zt->state->setModerator(uid(1), kind);
        if (superadmin)
            AppSettings::get().superAdminIds = {uid(1)};
        // The own user counts as administrator when the instance carries his id; with any other
        // name, such as the one here, that right is gone.
        f.zt->config->setInstId(ownInstance ? uid(1) : QStringLiteral("_definst_"));
        // Being a moderator means having an entry in the map: the instance's owner and the
        // super-administrator have none, and the answer for them is false in spite of the blocks
        // they see.
        QCOMPARE(ModerRoles::isModerator(uid(1)), kind != 0);
        // Opened after the role, the settings and the instance are in place, so the menu sees the
        // whole row.
        auto* p = menu();
        QCOMPARE(p->adminBlock(), admin);
        QCOMPARE(p->sheriffBlock(), sheriff);
        QCOMPARE(p->superAdminBlock(), superBlock);
        // A guest sees none.
        QVERIFY(!ModerRoles::menuBlocks(nullptr).sheriff);
    }

    void addAndRemoveCallbacks()
    {
        // Counts one signal per change: three for the appointments, with the change of kind among
        // them, and two for the removals make the 5 at the end.
        QSignalSpy roles(f.zt->state, &ServerState::rolesChanged);
        dispatch("onAddModer", {QVariantMap{{"id", uid(2)}}, Moder::PERM});
        QCOMPARE(f.zt->state->moderatorKind(uid(2)), Moder::PERM);
        // A second appointment of the same user replaces the kind; no removal is needed in
        // between.
        dispatch("onAddModer", {QVariantMap{{"id", uid(2)}}, Moder::SHERIF});
        QCOMPARE(f.zt->state->moderatorKind(uid(2)), Moder::SHERIF);
        // The own user like any other entry.
        dispatch("onAddModer", {QVariantMap{{"id", uid(1)}, {"money", 7}}, Moder::PERM});
        QCOMPARE(f.zt->state->moderatorKind(uid(1)), Moder::PERM);
        QCOMPARE(roles.size(), 3);

        // Ann's removal takes her entry out and opens nothing. The own user's removal below also
        // brings up a notice that carries the own record.
        dispatch("onRemoveModer", {QVariantMap{{"id", uid(2)}}, 0});
        QVERIFY(!f.zt->state->moderators().contains(uid(2)));
        QVERIFY(!f.zt->popuper->currentPopup());
        dispatch("onRemoveModer", {QVariantMap{{"id", uid(1)}}, 1});
        QVERIFY(f.zt->state->moderators().isEmpty());
        auto* notice = qobject_cast<PopUpModeratorRemoveByRec*>(f.zt->popuper->currentPopup());
        QVERIFY(notice);
        // The cast is for QCOMPARE, which wants the same type on both sides.
        QCOMPARE(notice->user.data(), static_cast<ZTUser*>(me));
        QCOMPARE(roles.size(), 5);
    }

    void policeList()
    {
        // An empty map: empty at once, nothing asked.
        auto* empty = new PopupPoliceList(f.zt->popuper);
        // Called by hand to start the loading; with no moderators in the map the list settles
        // before any event is processed.
        empty->contentReady();
        QCOMPARE(empty->state(), QStringLiteral("empty"));
        QVERIFY(f.directory->callsNamed("loadUsers").isEmpty());
        // This list was never shown, so the test deletes it itself.
        delete empty;

        // The third argument is the map of moderators, from user id to kind.
        f.zt->state->setRoles({}, {}, {{uid(1), Moder::PERM}, {uid(3), Moder::SHERIF}, {uid(4), Moder::TEMP}});
        auto* list = new PopupPoliceList(f.zt->popuper);
        f.zt->popuper->show(list);
        list->contentReady();
        QCOMPARE(list->state(), QStringLiteral("loading"));
        f.zt->state->setModerator(uid(5), Moder::PERM); // a snapshot: not asked for
        Timers::advance(600); // the directory's batch
        // The answer must come after the batch has gone out, hence the advance above. It has no
        // record for uid(1), yet that row is expected: the own user is known from the login.
        f.answerDirectory({{uid(3), {{"nick", "Sheriff"}}}, {uid(4), {{"nick", "Temp"}}}});
        QTRY_COMPARE(list->state(), QStringLiteral("normal"));
        QStringList ids;
        for (ZTUser* u : list->users()->list())
            ids << u->id();
        // Membership is checked and not order, which is why the own row is looked up by its id
        // further down.
        QVERIFY(ids.contains(uid(1)));
        QVERIFY(ids.contains(uid(3)));
        QVERIFY(!ids.contains(uid(5)));
        // The own row opens the own profile.
        const int own = ids.indexOf(uid(1));
        list->selectRow(own);
        QCOMPARE(list->selectedIndex(), own);
        QCOMPARE(shownClass(), QStringLiteral("PopUpMeUserInfo"));
    }

    // An appointment has two steps: appoint() closes the menu and asks about the price, and
    // addModer is sent when that question is answered with OK. Closing the question drops the
    // appointment.
    void appointment()
    {
        auto* p = menu();
        p->appoint(Moder::SHERIF);
        QVERIFY(!p->isShown());
        PopUpSystem* ask = systemPopup();
        QVERIFY(ask);
        QCOMPARE(ask->text, QStringLiteral("moder_assignment_price"));
        QVERIFY(ask->isCatSad);
        ask->hide(); // closed without OK
        QVERIFY(f.chat->callsNamed("addModer").isEmpty());

        menu()->appoint(Moder::PERM);
        systemPopup()->okClick();
        // A recorded call holds its arguments and the reply handler, so the test can answer as the
        // server would.
        const auto calls = f.chat->callsNamed("addModer");
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().args, (QVariantList{uid(2), Moder::PERM}));
        // The map changes only when the server says so.
        calls.first().onResult(0);
        // Result 0 is a success, but the entry comes with the onAddModer callback, tested above.
        // Adding it here as well would let the client show a role before the server has announced
        // it.
        QVERIFY(!f.zt->state->moderators().contains(uid(2)));
    }

    // An empty popup column means that no popup may open. The codes belong to their call: 100
    // gives one text for addModer and another for removeModer, and 101 differs too. For the two
    // bans and the candidate a false is the refusal, and a code without a text, such as 5 for
    // addModer, passes in silence.
    void replies_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QVariant>("reply");
        QTest::addColumn<QString>("popup");
        QTest::newRow("addModer 100") << "addModer" << QVariant(100) << "you_are_not_admin_or_sheriff";
        QTest::newRow("addModer 101") << "addModer" << QVariant(101) << "maximum_quantity_of_policemen";
        QTest::newRow("addModer 102") << "addModer" << QVariant(102) << "only_admin_can_set_the_sheriff";
        QTest::newRow("addModer 103") << "addModer" << QVariant(103) << "not_enough_money_for_moder_assignment";
        QTest::newRow("addModer 5") << "addModer" << QVariant(5) << "";
        QTest::newRow("removeModer 100") << "removeModer" << QVariant(100) << "you_are_not_admin";
        QTest::newRow("removeModer 101") << "removeModer" << QVariant(101) << "only_admin_can_set_the_sheriff";
        QTest::newRow("removeModer 1") << "removeModer" << QVariant(1) << "user_is_a_moderator";
        QTest::newRow("removeModer 0") << "removeModer" << QVariant(0) << "";
        QTest::newRow("hardban false") << "hardban" << QVariant(false) << "you_are_not_admin";
        QTest::newRow("hardban true") << "hardban" << QVariant(true) << "";
        QTest::newRow("hardunban false") << "hardunban" << QVariant(false) << "you_are_not_admin";
        QTest::newRow("setNoClone 1") << "setNoClone" << QVariant(1) << "you_are_not_admin";
        QTest::newRow("setNoClone 0") << "setNoClone" << QVariant(0) << "";
        QTest::newRow("removeQueenCandidate false") << "removeQueenCandidate" << QVariant(false) << "you_are_not_admin";
    }
    void replies()
    {
        QFETCH(QString, call);
        QFETCH(QVariant, reply);
        QFETCH(QString, popup);
        auto* p = menu();
        // The target's id comes first in all of these calls; the branches below append what else
        // their call sends. The bans and removeModer send nothing more.
        QVariantList args{uid(2)};
        // Most actions here close the menu. The clone setting and the candidate's removal leave it
        // open, so the moderator can go on.
        bool closes = true;
        if (call == "addModer") {
            p->appoint(Moder::PERM);
            // Without this OK no addModer call would be recorded.
            systemPopup()->okClick();
            args << Moder::PERM;
        } else if (call == "removeModer") {
            p->removeModer();
        } else if (call == "hardban") {
            p->hardban();
        } else if (call == "hardunban") {
            p->hardunban();
        } else if (call == "setNoClone") {
            p->setClone(ZTUser::CLONE_NO);
            args << ZTUser::CLONE_NO;
            closes = false;
        } else {
            p->removeCandidate(false);
            args << false;
            closes = false;
        }
        QCOMPARE(p->isShown(), !closes);
        const auto calls = f.chat->callsNamed(call);
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().args, args);
        // A menu still open would itself be the current popup and spoil the check for "no popup".
        // It also means that the reply is handled with the menu closed in every row.
        if (p->isShown())
            p->hide();
        calls.first().onResult(reply);
        if (popup.isEmpty())
            QVERIFY(!f.zt->popuper->currentPopup());
        else
            QCOMPARE(f.popupText(), popup);
    }

    void cloneAndCandidates()
    {
        // Set before the menu opens, since the menu's clone index is expected to start from Ann's
        // record.
        ann->setIsNoClone(ZTUser::CLONE);
        auto* p = menu();
        QCOMPARE(p->cloneIndex(), ZTUser::CLONE);
        p->setClone(ZTUser::CLONE); // already chosen
        // 7 is none of the menu's choices and is dropped like the repeated one, without a call.
        p->setClone(7);
        QVERIFY(f.chat->callsNamed("setNoClone").isEmpty());
        p->setClone(ZTUser::CLONE_AUTO);
        QCOMPARE(f.chat->callsNamed("setNoClone").size(), 1);
        // The record keeps its code until the server sends it again.
        QCOMPARE(ann->isNoClone(), ZTUser::CLONE);
        p->removeCandidate(true);
        QCOMPARE(f.chat->callsNamed("removeQueenCandidate").first().args, (QVariantList{uid(2), true}));
        QVERIFY(p->isShown());
    }

    void proGrant()
    {
        QVariantMap sent;
        std::function<void(const QString&)> answer;
        std::function<void()> fail;
        PopupModerActions::services().enablePro = [&](const QVariantMap& vars, auto done, auto failed) {
            sent = vars;
            answer = done;
            fail = failed;
        };
        f.zt->config->setInstId("_definst_");
        auto* p = menu();
        QCOMPARE(p->proLine(), QStringLiteral("disabled"));
        // Days: 1 to 4 digits, else nothing is sent.
        for (const QString& bad : {QString(), QStringLiteral("12345"), QStringLiteral("3; x"), QStringLiteral("-1")}) {
            p->setProDays(bad);
            p->grantPro();
            // An empty function here proves that the service was not reached; the pointer would be
            // filled by the first request let through.
            QVERIFY(!answer);
        }
        p->setProDays("30");
        p->grantPro();
        QVERIFY(answer);
        QCOMPARE(sent.value("days").toString(), QStringLiteral("30"));
        QCOMPARE(sent.value("uid").toString(), uid(2));
        QCOMPARE(sent.value("instId").toString(), QStringLiteral("_definst_"));
        QCOMPARE(sent.value("sid").toString(), QStringLiteral("sess-1"));
        // A reply that is not a number counts as a failure, even though it arrives through the
        // success path: the record stays at 0 and the line tells of the failed grant.
        answer(QStringLiteral("<html>oops</html>"));
        QCOMPARE(ann->pro_expires(), 0.0);
        QCOMPARE(p->proLine(), QStringLiteral("moder_pro_grant_failed"));
        // Three days are 259,200,000 ms, and 500 more are added. The reply is this moment in
        // milliseconds, not a number of days; the record holds it as a double, which is exact for
        // whole numbers of this size.
        const qint64 expiry = Clock::now() + 3LL * 86400 * 1000 + 500;
        answer(QString::number(expiry));
        QCOMPARE(ann->pro_expires(), double(expiry));
        QCOMPARE(p->proLine(), QStringLiteral("pro_expiration_date"));
        // After two answers there is one such call: a grant makes the directory drop its old copy
        // of the user, a failure has nothing to drop.
        QCOMPARE(f.directory->callsNamed("uncacheUser").size(), 1);
        fail();
        QCOMPARE(p->proLine(), QStringLiteral("moder_pro_grant_failed"));
        // An expiry that has passed, here by 1 ms, reads the same as no Pro at all.
        QCOMPARE(PopupModerActions::getProExpirationText(double(Clock::now() - 1)), QStringLiteral("disabled"));
    }

    void opensOverTheCard()
    {
        QStringList opened;
        QVariantMap fields;
        // Keeps the names of all popups asked for, but the fields of the last one alone. Inside
        // the lambda, f is the field map and not the fixture.
        PopupModerActions::services().openPopup = [&](const QString& name, const QVariantMap& f) {
            opened << name;
            fields = f;
        };
        auto* p = menu();
        p->editRecord();
        QVERIFY(!p->isShown());
        // Checked at once, because the next opening overwrites the fields.
        QCOMPARE(fields.value("userId").toString(), uid(2));
        menu()->openLog();
        menu()->openRemovedMessages();
        QCOMPARE(opened, (QStringList{"PopUpUserEdit", "PopUpLog", "PopUpRemoveMessage"}));
        // These fields are from openRemovedMessages(), the last of the three: it hands over the
        // user object, where the editor gets the id.
        QCOMPARE(fields.value("user").value<QObject*>(), static_cast<QObject*>(ann));
    }
};

QTEST_MAIN(TestModerators)
#include "test_moderators.moc"
