// Profile editing against zt-standin with two real clients: Zhanna (this process) changes
// her nick, birth date and city (found through the geo search) and takes a picture with the
// synthetic camera; the upload reaches the stand-in, and Alice (the same executable started
// with "--peer") sees the new nick and picture in the general room's user list and on
// Zhanna's next chat line. A form the stand-in refuses changes nothing.

#include "app/layout/popup/popupsystem.h"
#include "app/layout/popup/ztpopuper.h"
#include "app/layout/ztlayout.h"
#include "app/zt.h"
#include "core/appsettings.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/messagerender.h"
#include "layout/chat/panel/ztchatinput.h"
#include "layout/chat/panel/ztchatpanel.h"
#include "layout/chat/ztchat.h"
#include "layout/chat/ztchatmessage.h"
#include "layout/user/cityselect.h"
#include "layout/user/profileedit.h"
#include "layout/user/takephoto.h"
#include "support/peerclient.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QTimeZone>
#include <QNetworkReply>
#include <QtTest>

using namespace zt::test;

namespace {

constexpr DemoUser zhanna{"bd8aeebe56c22ecc717aa514c0519080", "demo-session-zhanna", "Жанна"};

// ---- Alice's process

class Peer : public QObject
{
public:
    int run(const QString& settings)
    {
        return runPeer(client, settings, demo::alice, [this](const QString& line) { handle(line); });
    }

private:
    static void say(const QString& line) { PeerCommands::say(line); }
    void handle(const QString& line)
    {
        const QString verb = line.section(' ', 0, 0);
        ChatRoom* room = ZTChat::currentRoom();
        if (verb == "listed") {
            // listed <id>: the nick and photo of that user in the room's user list
            ZTUser* u = room ? room->user(line.section(' ', 1, 1)) : nullptr;
            const bool inList = u && room->usersModel()->contains(u);
            say("listed " + (inList ? u->photo() + " " + u->nick() : QString("-")));
        } else if (verb == "line") {
            // line <text>: the sender's nick and photo on the newest line with that text
            QString found = "-";
            if (room) {
                const auto& lines = room->lines();
                for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
                    ZTChatMessage* m = (*it)->message();
                    if (m && m->text == line.section(' ', 1) && m->sender()) {
                        found = m->sender()->photo() + " " + m->sender()->nick();
                        break;
                    }
                }
            }
            say("line " + found);
        } else if (verb == "quit") {
            QCoreApplication::exit(0);
        }
    }

    ClientFixture client;
};

} // namespace

class TestProfileStandin : public QObject
{
    Q_OBJECT
    StandinProcess standin;
    ClientFixture client;
    PeerLink peer;

    // Asks until the answer is `want` (or, with `suffixOnly`, ends with it) or the time is up.
    bool peerSays(const QString& command, const QString& prefix, const QString& want, bool suffixOnly = false)
    {
        QString last;
        const bool ok = waitUntil(
            [&] {
            peer.tell(command);
            last = peer.hear(prefix).section(' ', 1);
            return suffixOnly ? last.endsWith(want) : last == want;
            },
            20000);
        if (!ok)
            qWarning() << command << "answered" << last << "not" << want;
        return ok;
    }
    ZT* startZhanna()
    {
        ZT* zt = startDemoClient(client, standin.settingsFile(), zhanna);
        // Her own directory record in, which the editor starts from.
        return loggedInToGeneral(zt, zhanna) && waitUntil([&] { return zt->me->country() == 643; }, 10000) ? zt : nullptr;
    }
    PopUpProfileEdit* openEditor(ZT* zt)
    {
        auto* p = new PopUpProfileEdit(zt->popuper);
        zt->popuper->show(p);
        return waitUntil([&] { return !p->uploadURL().isEmpty(); }, 10000) ? p : nullptr;
    }

private slots:
    void initTestCase() { QVERIFY2(standin.start(), qPrintable(standin.errorString())); }
    void init() { QVERIFY(standin.reset()); }
    void cleanup()
    {
        peer.stop();
        client.resetClient();
        AppSettings::reset();
    }
    void cleanupTestCase() { standin.stop(); }

    void changedProfileReachesTheOtherClient()
    {
        QVERIFY(peer.start(standin.settingsFile()));
        ZT* zt = startZhanna();
        QVERIFY(zt);
        // Alice lists Zhanna with her old nick first.
        QVERIFY(peerSays(QString("listed ") + zhanna.id, "listed", QString(".png ") + QString::fromUtf8(zhanna.nick), true));

        PopUpProfileEdit* editor = openEditor(zt);
        QVERIFY(editor);
        QVERIFY(QUrl(editor->uploadURL()).path().endsWith("/upload_profile"));
        editor->setNick("  Zhanna  Nova ");
        QCOMPARE(editor->nick(), QString("Zhanna Nova "));
        editor->chooseYear(1986);
        editor->chooseMonth(2);
        editor->chooseDay(8);

        // The city through the geo search.
        editor->openCity();
        auto* city = qobject_cast<PopUpSelectCity*>(zt->popuper->currentPopup());
        QVERIFY(city);
        QCOMPARE(city->countryId(), 643);
        city->search(QString::fromUtf8("  Санкт"));
        QVERIFY(waitUntil([&] { return city->state() == "normal"; }, 10000));
        QCOMPARE(city->listCities()->count(), 1);
        QCOMPARE(city->listCities()->at(0)->id(), QString("498817"));
        city->chooseCity(0);
        QCOMPARE(zt->popuper->currentPopup(), editor);
        QCOMPARE(editor->cityId(), 498817);

        // The picture from the synthetic camera.
        editor->openCamera();
        auto* photo = qobject_cast<PopUpTakePhoto*>(zt->popuper->currentPopup());
        QVERIFY(photo);
        QVERIFY(waitUntil([&] { return photo->previewWidth() == 300 && photo->camera()->currentFrame().width() > 0; }, 10000));
        QVERIFY(photo->take());
        QCOMPARE(zt->popuper->currentPopup(), editor);
        QVERIFY(editor->isChangeAvatar());

        QVERIFY(editor->save());
        const QJsonArray uploads = standin.waitForCall("http", "upload_profile", 1, 0, 10000);
        QCOMPARE(uploads.size(), 1);
        const QJsonObject form = uploads.first().toObject().value("args").toArray().first().toObject();
        QCOMPARE(form.value("nick").toString(), QString("Zhanna%20Nova"));
        QCOMPARE(form.value("dob").toString(),
                 QString::number(QDate(1986, 3, 8).startOfDay(QTimeZone::utc()).toSecsSinceEpoch()));
        QCOMPARE(form.value("city").toString(), QString("498817"));
        QCOMPARE(form.value("sid").toString(), QString("<sid>"));
        QCOMPARE(form.value("avatar").toObject().value("type").toString(), QString("image/jpeg"));

        // The own record follows the reply, then the chat server hears of the change.
        QVERIFY(waitUntil([&] { return zt->me->nick() == "Zhanna Nova"; }, 10000));
        QCOMPARE(zt->me->city(), 498817);
        QCOMPARE(zt->me->cityName(), QString::fromUtf8("Санкт-Петербург"));
        const QString newPhoto = zt->me->photo();
        QVERIFY2(newPhoto.endsWith(QString(zhanna.id) + ".1.jpg"), qPrintable(newPhoto));
        QVERIFY(!standin.waitForCall("chat", "onChangeUserInfo", 1, 0, 10000).isEmpty());

        // The picture is the one taken: a 100 x 100 JPEG on the content host.
        QNetworkAccessManager nam;
        QNetworkReply* r = nam.get(QNetworkRequest(QUrl(newPhoto)));
        QVERIFY(waitUntil([&] { return r->isFinished(); }, 10000));
        const QImage served = QImage::fromData(r->readAll(), "JPEG");
        QCOMPARE(served.size(), QSize(100, 100));
        r->deleteLater();

        // Alice's user list and Zhanna's next line show the new nick and picture.
        QVERIFY(peerSays(QString("listed ") + zhanna.id, "listed", newPhoto + " Zhanna Nova"));
        ZTChatInput* input = zt->ztlayout->chatPanel()->inputObject();
        input->setText("new look");
        QCOMPARE(input->sendMessage(false), ZTChatInput::Sent);
        QVERIFY(peerSays("line new look", "line", newPhoto + " Zhanna Nova"));
    }

    // A nick the stand-in refuses (over 30 characters once sent): "error", nothing changes.
    void refusedUploadChangesNothing()
    {
        ZT* zt = startZhanna();
        QVERIFY(zt);
        PopUpProfileEdit* editor = openEditor(zt);
        QVERIFY(editor);
        editor->setNick(QString(31, 'z'));
        editor->chooseCity(498817, QString::fromUtf8("Санкт-Петербург"), 643);
        QVERIFY(editor->save());
        QVERIFY(!standin.waitForCall("http", "upload_profile", 1, 0, 10000).isEmpty());
        QVERIFY(waitUntil([&] { return qobject_cast<PopUpSystem*>(zt->popuper->currentPopup()) != nullptr; }, 10000));
        QCOMPARE(qobject_cast<PopUpSystem*>(zt->popuper->currentPopup())->text, Str::getBase("error"));
        QCOMPARE(zt->me->nick(), QString::fromUtf8(zhanna.nick));
        QCOMPARE(zt->me->city(), 551487);
        QVERIFY(standin.calls("chat", "onChangeUserInfo").isEmpty());
    }
};

// The synthetic camera draws its clock with a font: a GUI application, offscreen.
ZT_PEER_OFFSCREEN_TEST_MAIN(TestProfileStandin, Peer)
#include "test_profile_standin.moc"
