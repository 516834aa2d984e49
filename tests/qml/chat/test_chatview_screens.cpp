// The chat on screen, the whole client against the stand-in's demo world under a display: a
// busy general room, reading back while lines arrive (the unread count, "go down"), the
// input bar in each state, the tab bar with its lights, and the user list in both sizes.
// Screenshots go to $ZT_SCREENS_DIR.
#include "zt_qml_imports.h"

#include "../../integration/standin/rawclient.h"
#include "app/layout/ztlayout.h"
#include "app/zt.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/chatsender.h"
#include "layout/chat/panel/boxchatusers.h"
#include "layout/chat/panel/chatrender.h"
#include "layout/chat/panel/ztchatinput.h"
#include "layout/chat/panel/ztchattabbar.h"
#include "layout/chat/ztchat.h"
#include "platform/clock/frameclock.h"
#include "support/clientfixture.h"
#include "support/mainwindow.h"
#include "support/quickitems.h"
#include "support/screengrab.h"
#include "support/standinprocess.h"
#include "support/warningcollector.h"
#include "ui/packedpictures.h"
#include "ui/smarttextitem.h"
#include "ui/uisetup.h"
#include "user/poolusers.h"
#include "user/ztuserme.h"

#include <QDateTime>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>
#include <algorithm>

using namespace zt::test;

static QQuickItem* findItem(QQuickItem* root, const QString& name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem* c : root->childItems()) {
        if (QQuickItem* f = findItem(c, name))
            return f;
    }
    return nullptr;
}

class TestChatViewScreens : public QObject
{
    Q_OBJECT
    StandinProcess standin;
    ClientFixture client;
    QQuickWindow* window = nullptr;

    // The window, or the part an item covers, after the next frames are drawn.
    QImage shot(const QString& name, QQuickItem* item = nullptr)
    {
        QTest::qWait(300);
        QImage image = onScreen(window);
        if (item) {
            const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            const qreal dpr = image.devicePixelRatio();
            image = image.copy(QRect(int(r.x() * dpr), int(r.y() * dpr), int(r.width() * dpr), int(r.height() * dpr)));
        }
        const QString dir = qEnvironmentVariable("ZT_SCREENS_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            image.save(dir + "/" + name + ".png");
        }
        return image;
    }
    static int distinctColours(const QImage& image)
    {
        QSet<QRgb> seen;
        for (int y = 0; y < image.height(); y += 3) {
            for (int x = 0; x < image.width(); x += 3)
                seen.insert(image.pixel(x, y));
        }
        return seen.size();
    }

private slots:
    void initTestCase() { QVERIFY2(standin.start({"--demo"}), qPrintable(standin.errorString())); }
    void cleanupTestCase()
    {
        client.resetClient();
        standin.stop();
    }

    void chatOnScreen()
    {
        ZT* zt = client.makeWithSession(standin.settingsFile(), demo::alice.session);
        WarningCollector::install();
        QQmlApplicationEngine engine;
        window = zt::test::showMainWindow(engine, zt, {1280, 760});
        QVERIFY(window);
        QVERIFY(waitUntil([&] { return zt->currentState() == ZT::NORMAL; }, 30000));
        QVERIFY(waitUntil([] { return ZTChat::currentRoomId() == "GEN_ru"; }, 30000));
        ChatRoom* gen = ZTChat::currentRoom();
        ChatRender* render = zt->ztlayout->chatPanel()->renderObject();
        ZTChatInput* input = zt->ztlayout->chatPanel()->inputObject();
        ZTChatTabBar* bar = zt->ztlayout->tabBar();
        QQuickItem* content = window->contentItem();

        // Two other users keep the room busy.
        RawClient boris(standin.caFile());
        RawClient vera(standin.caFile());
        QVERIFY(boris.openChat(standin.muxUrl("tls", "kite7/_definst_"), demo::boris.session));
        QVERIFY(vera.openChat(standin.muxUrl("tls", "kite7/_definst_"), demo::vera.session));
        const QStringList said = {
            "Добрый вечер всем *smile*",
            "Hi everyone, who is streaming tonight?",
            "Алиса, ты сегодня в эфире?",
            "The city room is quiet today",
            "Кто идёт на концерт в субботу? *wink*",
            "I just got back from work",
            "Смотрите новый эфир у Веры",
            "Thanks for the roses! *give_rose*",
            "Какая музыка у вас играет?",
            "Good luck in the quiz, everyone",
            "Пишите в личку, если что",
            "That was a great show yesterday *rofl*",
            "Кто-нибудь знает, во сколько начало?",
            "It starts at nine, I think",
            "Спасибо! Буду ждать",
            "Has anyone seen the new legion room?",
            "Да, там очень красиво *smile*",
            "I will drop by after dinner",
            "Всем хорошего вечера!",
            "See you all later",
        };
        int key = 2;
        for (int i = 0; i < said.size(); ++i) {
            RawClient& who = i % 2 ? vera : boris;
            const char* id = i % 2 ? demo::vera.id : demo::boris.id;
            QVERIFY(who.call("sendMessage", {"GEN_ru", QVariantMap{{"text", said.at(i)}, {"fromId", id}}, key++}).isValid());
        }
        QVERIFY(waitUntil([&] { return gen->lines().size() >= said.size(); }, 30000));
        input->setText(QString::fromUtf8("Всем привет! Я сегодня в эфире в девять"));
        QCOMPARE(input->sendMessage(false), int(ZTChatInput::Sent));
        QVERIFY(waitUntil([&] { return !render->isScrolled() && !render->animating(); }, 30000));
        const QImage main = shot("chat_main_layout_busy");
        QVERIFY(distinctColours(main) > 50);
        // The lines are painted: every line on screen holds the ink of its nick and text.
        QQuickItem* list = findItem(content, "dataGroup");
        QVERIFY(list);
        const QRectF listArea = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
        int linesSeen = 0;
        for (QQuickItem* line : findItems(list, "line")) {
            const QRect r = line->mapRectToScene(QRectF(0, 0, line->width(), line->height())).intersected(listArea).toRect();
            if (!line->isVisible() || r.height() < 12)
                continue;
            ++linesSeen;
            QVERIFY2(inkPixels(main, r) > 40, qPrintable(QString("the line at y %1 is blank").arg(r.y())));
        }
        QVERIFY2(linesSeen >= 5, qPrintable(QString("%1 lines on screen").arg(linesSeen)));

        // Reading back: arriving lines are counted, not scrolled to; "go down" clears them.
        // The demo world keeps talking: a line of its own landing before the view took the move
        // brings it down again, so the move is made until it holds.
        QVERIFY(waitUntil(
            [&] {
            if (!render->isScrolled())
                list->setProperty("contentY", 0);
            return render->isScrolled();
            },
            30000));
        for (int i = 0; i < 3; ++i) {
            QVERIFY(boris
                        .call("sendMessage",
                              {"GEN_ru",
                               QVariantMap{{"text", QString("line %1 while reading").arg(i)}, {"fromId", demo::boris.id}},
                               key++})
                        .isValid());
        }
        // At least these three: the demo world's own lines count too.
        QVERIFY(waitUntil([&] { return ChatRender::unreadMessages() >= 3; }, 30000));
        QVERIFY(render->isScrolled());
        QQuickItem* newest = findItem(content, "newestLink");
        QVERIFY(newest && newest->isVisible());
        // The link covers no line: the list ends above it.
        QQuickItem* lines = findItem(content, "chatRender");
        QVERIFY(lines);
        QVERIFY(waitUntil(
            [&] {
            const QRectF pill = newest->mapRectToScene(QRectF(0, 0, newest->width(), newest->height()));
            const QRectF shown = lines->mapRectToScene(QRectF(0, 0, lines->width(), lines->height()));
            return pill.top() >= shown.bottom();
            },
            5000));
        shot("chat_reading_back_unread");
        render->goDown(true, false);
        QVERIFY(waitUntil([&] { return ChatRender::unreadMessages() == 0 && !render->isScrolled(); }, 30000));

        // Hostile lines: dozens of stickers under the input's cap, and ten thousand smiles
        // that only a server could send. The view keeps to the end, the next line shows at the
        // bottom, and each line holds a bounded number of pictures and height.
        QString stickers;
        while (stickers.size() + 12 <= 496)
            stickers += "|king_horse|";
        QVERIFY(
            boris.call("sendMessage", {"GEN_ru", QVariantMap{{"text", stickers}, {"fromId", demo::boris.id}}, key++}).isValid());
        const double now = double(QDateTime::currentMSecsSinceEpoch());
        QVERIFY(!standin
                     .callClient("chat", QJsonObject{{"user", QString(demo::alice.id)}}, "addMessage",
                                 {"GEN_ru", QVariantMap{{"text", QString("*smile*").repeated(10000)},
                                                        {"fromId", demo::vera.id},
                                                        {"time", now}}})
                     .isEmpty());
        QVERIFY(boris
                    .call("sendMessage",
                          {"GEN_ru", QVariantMap{{"text", "after the storm"}, {"fromId", demo::boris.id}}, key++})
                    .isValid());
        QVERIFY(waitUntil(
            [&] {
            // The demo world keeps talking: a line of its own may land after this one.
            const auto lines = gen->lines();
            return std::any_of(lines.begin(), lines.end(),
                               [](MessageRender* l) { return l->getText().contains("after the storm"); });
            },
            30000));
        for (MessageRender* line : gen->lines()) {
            int pictures = 0;
            for (const SmartElement& e : line->elements())
                pictures += e.isPicture() ? 1 : 0;
            QVERIFY(pictures <= SmartText::MAX_PICTURES + 2);
            QVERIFY(line->textHeight() <= SmartText::MAX_HEIGHT_PX + 100);
        }
        // The newest line's bottom is at the list's bottom.
        QVERIFY(waitUntil(
            [&] {
            if (render->isScrolled() || render->animating())
                return false;
            QQuickItem* last = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, last),
                                      Q_ARG(int, list->property("count").toInt() - 1));
            if (!last)
                return false;
            const QRectF r = last->mapRectToItem(list, QRectF(0, 0, last->width(), last->height()));
            return r.bottom() <= list->height() + 1 && r.bottom() >= list->height() - 30;
            },
            15000));
        shot("chat_hostile_lines");

        // Clips play only on screen: a clip plays while some of it is inside the list and holds
        // its frame while it is not, also in the rows the list keeps made just outside it. The
        // line of smiles, scrolled to just below the list, holds still; shown again, it plays.
        auto clipsOf = [](QQuickItem* line) {
            QList<PictureItem*> out;
            if (auto* item = qobject_cast<SmartTextItem*>(line)) {
                for (QObject* o : item->pictureItems()) {
                    auto* p = qobject_cast<PictureItem*>(o);
                    if (p && PackedPictures::info(p->source()).isClip())
                        out << p;
                }
            }
            return out;
        };
        auto playsWhereShown = [&] {
            const QRectF area = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
            for (QQuickItem* line : findItems(list, "line")) {
                for (PictureItem* p : clipsOf(line)) {
                    const bool shown = p->isVisible()
                                       && area.intersects(p->mapRectToScene(QRectF(0, 0, p->width(), p->height())));
                    if (p->playing() != shown)
                        return false;
                }
            }
            return true;
        };
        auto anyPlays = [](const QList<PictureItem*>& clips) {
            return std::any_of(clips.begin(), clips.end(), [](PictureItem* p) { return p->playing(); });
        };
        QPointer<QQuickItem> smiles;
        for (QQuickItem* line : findItems(list, "line")) {
            if (clipsOf(line).size() >= SmartText::MAX_PICTURES - 2)
                smiles = line;
        }
        QVERIFY(smiles);
        QVERIFY(waitUntil(playsWhereShown, 10000));
        auto* contentItem = list->property("contentItem").value<QQuickItem*>();
        QVERIFY(contentItem);
        auto scrollTo = [&](qreal offset) {
            const qreal target = smiles->mapToItem(contentItem, QPointF(0, 0)).y() + offset;
            if (qAbs(list->property("contentY").toReal() - target) > 1)
                list->setProperty("contentY", target);
        };
        QVERIFY(waitUntil(
            [&] {
            if (!smiles)
                return false;
            scrollTo(-list->height() - 20);
            return render->isScrolled() && smiles->isVisible() && !clipsOf(smiles).isEmpty()
                   && !anyPlays(clipsOf(smiles)) && playsWhereShown();
            },
            30000));
        QVERIFY(waitUntil(
            [&] {
            if (!smiles)
                return false;
            scrollTo(0);
            return anyPlays(clipsOf(smiles)) && playsWhereShown();
            },
            30000));
        render->goDown(true, false);
        QVERIFY(waitUntil([&] { return !render->isScrolled() && !render->animating(); }, 30000));

        // The input bar in each state.
        QQuickItem* inputView = findItem(content, "chatInput");
        QVERIFY(inputView);
        input->resetInput();
        shot("chat_input_nouser", inputView);
        ZTUser* b = PoolUsers::getUserById(demo::boris.id);
        input->setToUser(b);
        input->setText("see you at nine");
        shot("chat_input_normal", inputView);
        input->setToUser(b);
        shot("chat_input_whisper", inputView);
        input->setToUser(b);
        shot("chat_input_shout", inputView);
        input->addresseeClicked();
        QCOMPARE(input->currentState(), QString("select"));
        shot("chat_input_select", inputView);
        input->crossClicked();
        input->resetInput();

        // The tab bar with lights: the own room's and the city's tabs lit.
        QQuickItem* barView = findItem(content, "chatTabBar");
        QVERIFY(barView);
        bar->showLedNewMessage(demo::alice.id);
        bar->showLedNewMessage("r_" + QString::number(zt->me->city()));
        QVERIFY(bar->tabMy->ledOpacity() > 0 && bar->tabCity->ledOpacity() > 0);
        shot("chat_tab_bar_lights", barView);

        // A ban switches the view into the placeholder room and the end of it back: the list
        // shows the rows of the room shown each time, and the lines that come to it.
        auto listShows = [&](ChatRoom* room) {
            return list->property("model").value<QObject*>() == render->dataGroupObject()
                   && list->property("count").toInt() == room->lines().size();
        };
        QVERIFY(!standin
                     .callClient("chat", QJsonObject{{"user", QString(demo::alice.id)}}, "updateBanTime",
                                 {120, demo::boris.id})
                     .isEmpty());
        QVERIFY(waitUntil([] { return ZTChat::currentRoom() == ChatRoom::empty(); }, 10000));
        QVERIFY(ChatSender::addSystemLine("a line in the ban room", nullptr, nullptr, nullptr, {}));
        QVERIFY(waitUntil([&] { return listShows(ChatRoom::empty()) && list->property("count").toInt() >= 1; }, 5000));
        shot("chat_ban_room");
        QVERIFY(!standin.callClient("chat", QJsonObject{{"user", QString(demo::alice.id)}}, "updateBanTime", {0}).isEmpty());
        QVERIFY(waitUntil([&] { return zt->me->banTime() == 0; }, 10000));
        ZTChat::selectRoom("GEN_ru");
        QVERIFY(waitUntil([&] { return ZTChat::currentRoom() == gen && listShows(gen); }, 5000));
        QVERIFY(boris
                    .call("sendMessage", {"GEN_ru", QVariantMap{{"text", "welcome back"}, {"fromId", demo::boris.id}}, key++})
                    .isValid());
        QVERIFY(waitUntil([&] { return listShows(gen) && gen->lines().last()->getText().contains("welcome back"); }, 10000));

        // The user list of a user room, wide and narrow.
        QVERIFY(boris
                    .call("sendMessage",
                          {demo::alice.id, QVariantMap{{"text", "knock knock"}, {"fromId", demo::boris.id}}, key++})
                    .isValid());
        QVERIFY(vera.call("sendMessage",
                          {demo::alice.id, QVariantMap{{"text", "hi Alice *smile*"}, {"fromId", demo::vera.id}}, 3})
                    .isValid());
        QVERIFY(waitUntil(
            [&] {
            return ZTChat::rooms().value(demo::alice.id) && ZTChat::rooms().value(demo::alice.id)->lines().size() >= 2;
            },
            30000));
        ZTChat::selectRoom(demo::alice.id);
        BoxChatUsers* users = zt->ztlayout->userList();
        QVERIFY(waitUntil([&] { return users->usersModel()->count() >= 2; }, 30000));
        QQuickItem* usersView = findItem(content, "boxChatUsers");
        QVERIFY(usersView);
        QCOMPARE(users->currentState(), QString("normal"));
        shot("chat_users_normal", usersView);
        shot("chat_own_room");
        window->resize(900, 600);
        QVERIFY(waitUntil([&] { return users->currentState() == "small"; }, 30000));
        shot("chat_users_small", usersView);
        shot("chat_main_layout_narrow");
        // The narrow input keeps a usable field; the prompt stays inside it, and the field
        // and the buttons left stay inside the bar.
        input->resetInput();
        QQuickItem* frame = findItem(content, "txtFrame");
        QQuickItem* prompt = findItem(content, "promt");
        QVERIFY(frame && prompt && prompt->isVisible());
        QVERIFY2(frame->width() >= inputView->property("minFieldWidth").toInt() && frame->width() >= 140,
                 qPrintable(QString::number(frame->width())));
        QVERIFY(prompt->x() + prompt->width() <= frame->width());
        const QRectF inputRect = inputView->mapRectToScene(QRectF(0, 0, inputView->width(), inputView->height()));
        for (const char* name : {"txtFrame", "sendBut", "shoutBut"}) {
            QQuickItem* item = findItem(content, name);
            QVERIFY2(item, name);
            if (!item->isVisible())
                continue;
            const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            QVERIFY2(r.right() <= inputRect.right() + 1, name);
        }
        shot("chat_input_narrow", inputView);

        FrameClock::instance()->stop();
        WarningCollector::uninstall();
        QVERIFY2(WarningCollector::warnings().isEmpty(), qPrintable(WarningCollector::warnings().join('\n')));
    }
};

QTEST_MAIN(TestChatViewScreens)
#include "test_chatview_screens.moc"
