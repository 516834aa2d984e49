// The moderators between real clients against zt-standin: the demo administrator (this
// process) makes Vera (a peer) a sheriff, sees her in the police list, grants her PRO days and
// edits her record; the server's lapse takes the role away with reason 1 and she sees the
// notice; the administrator complains about her chat line with a marked picture, and with
// the service failing sees the error and hides nothing.

#include "app/layout/popup/popupsystem.h"
#include "app/layout/popup/ztpopuper.h"
#include "app/navigator/popupnavigator.h"
#include "app/zt.h"
#include "core/appsettings.h"
#include "core/moder.h"
#include "core/serverstate.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/chatsender.h"
#include "layout/chat/messagerender.h"
#include "layout/chat/ztchat.h"
#include "layout/chat/ztchatmessage.h"
#include "moderation/moderation.h"
#include "moderation/tools/complaint.h"
#include "moderation/tools/moderactions.h"
#include "moderation/tools/usereditor.h"
#include "support/peerclient.h"
#include "ui/userwidgets.h"
#include "user/poolusers.h"
#include "user/userloadergae.h"
#include "user/ztuserme.h"

#include <QBuffer>
#include <QPointer>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

using namespace zt::test;

namespace {

constexpr DemoUser kAdmin{"a7c3e9f1b5d24680ace13579bdf02468", "demo-session-admin", "Admin"};

// ask() listens for the command followed by " = ", so the command must come back word for word:
// "say bad words here" is answered by "say bad words here = sent".
void answer(const QString& command, const QString& result) { PeerCommands::say(command + " = " + result); }

// ---- the peer: Vera
class Peer : public QObject
{
public:
    int run(const QString& settings)
    {
        return runPeer(client, settings, demo::vera, [](const QString& line) {
            ZT* zt = ZT::app();
            const QString verb = line.section(' ', 0, 0);
            // Takes everything after the first space, so a chat text keeps its own spaces: "say
            // bad words here" gives the verb "say" and the argument "bad words here".
            const QString arg = line.section(' ', 1);
            if (verb == "say") {
                ChatSender::sendMessage("GEN_ru", arg, nullptr, false);
                answer(line, "sent");
            } else if (verb == "kind") {
                // Reads the peer's own copy of the server state, which shows that the role reached
                // her client and not just the administrator's.
                answer(line, QString::number(zt->state->moderatorKind(arg)));
            } else if (verb == "notice") {
                auto* n = qobject_cast<PopUpModeratorRemoveByRec*>(zt->popuper->currentPopup());
                // The answer is empty while another popup, or none, is current, so the asking side
                // can simply repeat the question until an id comes.
                answer(line, n && n->user ? n->user->id() : QString());
            } else if (line == "quit") {
                QCoreApplication::exit(0);
            }
        });
    }

private:
    ClientFixture client;
};

} // namespace

class TestModeratorsStandin : public QObject
{
    Q_OBJECT
    StandinProcess standin;
    ClientFixture client;
    PeerLink vera;

    static QString id(const DemoUser& u) { return QString::fromLatin1(u.id); }
    // Sends the command once and blocks for its answer. Everything after the first " = " is
    // returned, so a value containing that separator stays whole.
    static QString ask(PeerLink& peer, const QString& command)
    {
        peer.tell(command);
        return peer.hear(command + " = ").section(" = ", 1);
    }
    // Repeats the question until the wanted answer comes or 30 seconds pass, because a server
    // change reaches the peer some time after the test causes it. Use it for queries only: a
    // repeated "say" would post the line again, which is why the chat line below goes through
    // ask().
    static bool says(PeerLink& peer, const QString& command, const QString& want)
    {
        QString last;
        const bool ok = waitUntil(
            [&] {
            last = ask(peer, command);
            return last == want;
            },
            30000);
        if (!ok)
            qWarning() << command << "answered" << last << "not" << want;
        return ok;
    }
    // The record the editor reads, straight from the server.
    QVariantMap serverRecord(ZT* zt, const QString& userId)
    {
        QVariantMap record;
        bool done = false;
        zt->call(
            "getUserForEdit",
            [&](const QVariant& r) {
            record = r.toMap();
            done = true;
            },
            {userId});
        // Turns the callback into a blocking read. Without a reply in 20 seconds the map stays
        // empty, which the first caller checks before comparing anything.
        waitUntil([&] { return done; }, 20000);
        return record;
    }
    // Finds the first rendered line whose text matches exactly. It gives null with no current room
    // or no match, and passes over rows that carry no message, so it can be polled while the line
    // is still on its way.
    ZTChatMessage* lineOf(const QString& text)
    {
        ChatRoom* room = ZTChat::currentRoom();
        if (!room)
            return nullptr;
        for (MessageRender* r : room->lines())
            if (ZTChatMessage* m = r->message(); m && m->text == text)
                return m;
        return nullptr;
    }

private slots:
    void initTestCase() { QVERIFY2(standin.start(), qPrintable(standin.errorString())); }
    void init() { QVERIFY(standin.reset()); }
    void cleanup()
    {
        vera.stop();
        client.resetClient();
    }
    void cleanupTestCase() { standin.stop(); }

    void sheriffProRecordAndComplaint()
    {
        QVERIFY(vera.start(standin.settingsFile()));
        ZT* zt = startDemoClient(client, standin.settingsFile(), kAdmin);
        QVERIFY(loggedInToGeneral(zt, kAdmin));
        QVERIFY2(zt->me->superadmin(), "the stand-in's settings name the demo administrator");
        ZTUser* her = nullptr;
        UserLoaderGAE::load(id(demo::vera), [&](ZTUser* u) { her = u; });
        // Waits for the nick as well as the object, so the steps below start with a filled user.
        QVERIFY(waitUntil([&] { return her && !her->nick().isEmpty(); }, 20000));

        // Sheriff: confirmed, sent, and every client's map follows the server's callback.
        QPointer<PopupModerActions> menu = qobject_cast<PopupModerActions*>(
            PopUpNavigator::open("PopupModerActions", {{"user", QVariant::fromValue<QObject*>(her)}}));
        QVERIFY(menu);
        QVERIFY(menu->adminBlock() && menu->sheriffBlock() && menu->superAdminBlock());
        // Appointing first puts up a confirmation popup; the role is awaited only after okClick()
        // on it.
        menu->appoint(Moder::SHERIF);
        auto* confirm = qobject_cast<PopUpSystem*>(zt->popuper->currentPopup());
        QVERIFY(confirm);
        confirm->okClick();
        QVERIFY(waitUntil([&] { return zt->state->moderatorKind(id(demo::vera)) == Moder::SHERIF; }, 20000));
        QVERIFY(says(vera, "kind " + id(demo::vera), QString::number(Moder::SHERIF)));

        QPointer<PopupPoliceList> police = qobject_cast<PopupPoliceList*>(PopUpNavigator::open("PopupPoliceList"));
        QVERIFY(police);
        police->contentReady();
        QVERIFY(waitUntil([&] { return police && police->state() == QLatin1String("normal"); }, 20000));
        bool listed = false;
        for (ZTUser* u : police->users()->list())
            listed = listed || u->id() == id(demo::vera);
        QVERIFY(listed);
        UserNickLogic badge; // her nick everywhere, the police list's rows among them
        badge.setUser(her);
        QCOMPARE(badge.icon(), QString("chat_moder_sherif"));
        police->hide();

        // PRO days: the reply's expiry lands in her record.
        const QVariantMap before = serverRecord(zt, id(demo::vera));
        QVERIFY(!before.isEmpty());
        menu = qobject_cast<PopupModerActions*>(
            PopUpNavigator::open("PopupModerActions", {{"user", QVariant::fromValue<QObject*>(her)}}));
        QVERIFY(menu);
        menu->setProDays("3");
        // Read before the grant, so three days from the grant lie at least 259,200,000 ms ahead of
        // it. The check asks for 2.9 days, 250,560,000 ms, leaving 2.4 hours for clocks that
        // differ.
        const double now = double(QDateTime::currentMSecsSinceEpoch());
        menu->grantPro();
        QVERIFY(waitUntil([&] { return her->pro_expires() > now + 2.9 * 86400000.0; }, 20000));
        QVERIFY(menu);
        // Compares just the text before the "{0}" placeholder, so the check doesn't depend on how
        // the date is written.
        QVERIFY(menu->proLine().startsWith(Str::getBase("pro_expiration_date").section("{0}", 0, 0)));
        menu->hide();

        // An edit of one field keeps the others and their types.
        // Popups are dropped once they hide: held by QPointer.
        QPointer<PopUpUserEdit> editor = qobject_cast<PopUpUserEdit*>(
            PopUpNavigator::open("PopUpUserEdit", {{"userId", id(demo::vera)}}));
        QVERIFY(editor);
        editor->contentReady();
        QVERIFY(waitUntil([&] { return editor->state() == QLatin1String("normal"); }, 20000));
        for (UserEditModel* row : editor->rows()->list())
            if (row->name() == "descr")
                row->setTitle("Sheriff of the chat");
        editor->save();
        QVERIFY(waitUntil([&] { return !editor || !editor->isShown(); }, 20000));
        const QVariantMap after = serverRecord(zt, id(demo::vera));
        QCOMPARE(after.value("descr").toString(), QString("Sheriff of the chat"));
        for (const char* key : {"money", "fame", "sex", "stickers", "moderator", "nick"}) {
            QCOMPARE(after.value(key), before.value(key));
            // Equal values aren't enough: QVariant compares numbers across types, so an integer 5
            // equals a double 5.0. The type check catches a field that the editor sent back in
            // another form.
            QCOMPARE(after.value(key).typeId(), before.value(key).typeId());
        }
        // The earlier snapshot predates the grant, so this compares with the time instead: saving
        // the description must not wipe the PRO days.
        QVERIFY(after.value("proExpires").toDouble() > now);

        // The lapse: reason 1 shows her the notice.
        QVERIFY(standin.control("moderatorLapse", {{"user", id(demo::vera)}}).value("ok").toBool());
        QVERIFY(says(vera, "notice", id(demo::vera)));
        QVERIFY(waitUntil([&] { return !zt->state->moderators().contains(id(demo::vera)); }, 20000));

        // A complaint about her line: the fields and a JPEG with the line's row marked.
        QCOMPARE(ask(vera, "say bad words here"), QString("sent"));
        QVERIFY(waitUntil([&] { return lineOf("bad words here") != nullptr; }, 30000));
        int followUps = 0;
        QObject guard; // the counters' connections end with this test
        QPointer<PopUpComplaint> form = qobject_cast<PopUpComplaint*>(
            PopUpNavigator::open("PopUpComplaint", {{"message", QVariant::fromValue<QObject*>(lineOf("bad words here"))}}));
        QVERIFY(form);
        connect(form, &PopUpComplaint::complaintSended, &guard, [&followUps] { ++followUps; });
        QVERIFY(form->messageForm());
        QCOMPARE(form->subjectLabels().size(), 5);
        // Subject 1 is expected to reach the service as "strong", checked below.
        form->setSubject(1);
        form->setNoteArea("please look");
        form->sendMessage();
        const QJsonArray posts = standin.waitForCall("complaints", "api/complaints/", 1, 0, 20000);
        QCOMPARE(posts.size(), 1);
        // The recorded call keeps its arguments in an array, and the complaint's fields are the
        // first of them.
        const QJsonObject sent = posts.first().toObject().value("args").toArray().first().toObject();
        QCOMPARE(sent.value("from_user_id").toString(), id(kAdmin));
        QCOMPARE(sent.value("sender").toString(), id(kAdmin));
        QCOMPARE(sent.value("to_user_id").toString(), id(demo::vera));
        QCOMPARE(sent.value("subject").toString(), QString("strong"));
        QCOMPARE(sent.value("note").toString(), QString("please look"));
        QCOMPARE(sent.value("image_name").toString(), id(kAdmin) + ".jpg");
        // The recorded fields refer to the picture by index, so its bytes are fetched separately,
        // as base64 text.
        const QJsonObject image = standin.control("complaintImage", {{"index", sent.value("image_index").toInt()}});
        const QImage picture = QImage::fromData(QByteArray::fromBase64(image.value("image").toString().toLatin1()), "JPEG");
        QVERIFY(!picture.isNull());
        bool marked = false;
        for (int y = 0; y < picture.height() && !marked; ++y) {
            const QColor c = picture.pixelColor(3, y);
            // Scans one column near the left edge from the top and stops at the first yellow
            // pixel. The limits are loose because JPEG shifts colours: (250, 240, 20) passes,
            // while white fails on its blue of 255.
            marked = c.red() > 230 && c.green() > 220 && c.blue() < 60;
        }
        QVERIFY2(marked, "the line's row is painted");
        // Requires exactly one signal and a closed form; a form already deleted counts as closed.
        QVERIFY(waitUntil([&] { return followUps == 1 && (!form || !form->isShown()); }, 20000));
        QVERIFY(waitUntil(
            [&] {
            auto* p = qobject_cast<PopUpSystem*>(zt->popuper->currentPopup());
            return p && p->text == Str::getBase("complaint_accept");
            },
            20000));
        zt->popuper->currentPopup()->hide();

        // The service failing: the error shows, the form stays and nothing follows.
        QVERIFY(standin
                    .control("setReply",
                             {{"service", "complaints"}, {"name", "api/complaints/"}, {"reply", QJsonObject{{"status", 503}}}})
                    .value("ok")
                    .toBool());
        // Opens the form the other way, for a user with a ready picture and no chat line, which is
        // why sendUser() follows here and not sendMessage().
        form = qobject_cast<PopUpComplaint*>(
            PopUpNavigator::open("PopUpComplaint", {{"badUser", QVariant::fromValue<QObject*>(her)},
                                                    {"complainBitmap", QImage(40, 30, QImage::Format_RGB32)}}));
        QVERIFY(form);
        int failedFollowUps = 0;
        connect(form, &PopUpComplaint::complaintSended, &guard, [&failedFollowUps] { ++failedFollowUps; });
        form->sendUser();
        QVERIFY(waitUntil([&] { return form && !form->errorText().isEmpty(); }, 20000));
        QVERIFY(form && form->isShown());
        QCOMPARE(failedFollowUps, 0);
        // The count includes the accepted complaint, so two means that the failing one did reach
        // the service and had not been sent again by this point.
        QCOMPARE(standin.calls("complaints", "api/complaints/").size(), 2);
    }
};

ZT_PEER_OFFSCREEN_TEST_MAIN(TestModeratorsStandin, Peer)
#include "test_moderators_standin.moc"
