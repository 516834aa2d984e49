// The moderators' popups as the client shows them: the police list, the moderator menu, the
// record editor, the private-message log of every layout, the removed messages, the account
// activity, both complaint forms and the marked chat picture, each photographed once it
// shows its texts and its pictures.

#include "zt_qml_imports.h"

#include "app/layout/popup/ztpopuper.h"
#include "app/navigator/popupnavigator.h"
#include "core/appcontext.h"
#include "core/appsettings.h"
#include "core/moder.h"
#include "core/serverstate.h"
#include "core/ztconfig.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/ztchat.h"
#include "layout/chat/ztchatmessage.h"
#include "moderation/moderation.h"
#include "moderation/tools/complaint.h"
#include "moderation/tools/moderactions.h"
#include "moderation/tools/pageprivs.h"
#include "moderation/tools/removedlog.h"
#include "moderation/tools/usereditor.h"
#include "platform/clock/frameclock.h"
#include "support/clientfixture.h"
#include "support/qmlfixture.h"
#include "support/quickitems.h"
#include "user/poolusers.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <QDateTime>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>
#include <memory>

using namespace zt::test;

namespace {
// The result is 32 characters long whatever the number: uid(2) is "u", thirty zeros and "2".
// privsLog() relies on this, as some of its lines join an id and a time with nothing between them.
QString uid(int n) { return QString("u%1").arg(n, 31, 10, QChar('0')); }
// Separates the fields of a log line in the replies the tests make up.
const QString kTab = QStringLiteral("\t");
} // namespace

// Shows the moderators' tools without a server. Users and roles are set by hand, and each request
// for a log lands in logAsks, from where a test answers it by calling the kept handler with lines
// of its own. Most tests follow one path: open a popup by name, check its class, supply its data,
// wait until the rows are visible, then compare texts and take a picture. The log page of
// privsLog() is built directly, without the navigator.
class TestModeratorsScreens : public QObject
{
    Q_OBJECT
    ClientFixture client;
    std::unique_ptr<QmlFixture> fx;
    ZTUser* ann = nullptr;
    ZTUser* bob = nullptr;
    // The id asked about and the handler waiting for the reply, in the order of the requests.
    // init() empties it, so no test sees the requests of another.
    QList<std::pair<QString, AppHooks::LogHandler>> logAsks;

    QQuickItem* item(const QString& name) const { return fx->findWithin(name, 3000); }
    QString text(const QString& name) const { return itemText(item(name)); }
    QString nickOf(QQuickItem* i) const
    {
        QQuickItem* label = i ? QmlFixture::find(i, "label") : nullptr;
        return label ? label->property("text").toString() : QString("<none>");
    }
    bool showsPicture(QQuickItem* i) const { return zt::test::showsPicture(fx->window(), i); }
    // Every visible item of the window with that name.
    QList<QQuickItem*> findAll(const QString& name) const { return visibleItems(fx->window()->contentItem(), name); }
    // Taken after the checks, so the picture shows a popup whose contents are already confirmed.
    void shot(const QString& name) { QVERIFY(fx->screenshot(name, 150)); }
    void layer()
    {
        // Makes the window in which item(), findAll() and showsPicture() look, so it has to run
        // before them.
        fx = QmlFixture::popupLayer(1000, 760);
        QVERIFY(fx);
    }
    QVariantMap userField(ZTUser* u) const { return {{"user", QVariant::fromValue<QObject*>(u)}}; }
    // The texts of the SmartText rows a list item shows.
    static QStringList rowTexts(QAbstractItemModel* model)
    {
        QStringList out;
        // A null model gives an empty list. Entries that hold no SmartText are left out, so the
        // result can be shorter than the model.
        for (int i = 0; model && i < model->rowCount(); ++i)
            if (auto* row = qobject_cast<SmartText*>(model->data(model->index(i, 0), Qt::UserRole + 1).value<QObject*>())) {
                // The row is rendered at a fixed width before its text is read, so the result does
                // not depend on whether a view has shown it.
                row->render(600);
                out << row->getText();
            }
        return out;
    }

private slots:
    void init()
    {
        client.prepare({.virtualTime = false, .emptyStore = true, .resetTexts = false, .settingsFile = {}});
        QVERIFY(QmlFixture::loadTexts());
        client.make();
        ZTUserMe* me = client.zt->me;
        me->setId(uid(1));
        me->setNick("Nora");
        me->setIsFullInfo(true);
        // Makes the own user a super admin, which the moderator menu needs for its extra block.
        // The setting is shared by the whole process, so cleanup() clears it again.
        AppSettings::get().superAdminIds = {uid(1)};
        client.zt->config->setSessionId("sess-1");
        client.zt->setCurrentState(ZT::NORMAL);
        ann = PoolUsers::getUserById(uid(2));
        ann->setNick("Ann");
        ann->setIsFullInfo(true);
        bob = PoolUsers::getUserById(uid(3));
        bob->setNick("Bob");
        bob->setIsFullInfo(true);
        logAsks.clear();
        // Replaces the hook that fetches logs. It answers nothing by itself, so a popup stays in
        // its waiting state until the test calls the handler.
        AppHooks::get().getLog = [this](const QString& id, const QString&, AppHooks::LogHandler h, const QString&) {
            logAsks.append({id, std::move(h)});
        };
        FrameClock::instance()->start(30);
    }
    void cleanup()
    {
        // Null when a test ended before it made its window. Otherwise any QML warning collected
        // during the test fails it.
        if (fx)
            QVERIFY2(fx->qmlWarnings().isEmpty(), qPrintable(fx->qmlWarnings().join('\n')));
        AppSettings::get().superAdminIds.clear();
        // The popups are closed before the window they are shown in is destroyed, and the client
        // goes last.
        client.zt->popuper->hideAll();
        fx.reset();
        client.resetClient();
    }

    void policeList()
    {
        layer();
        // Ann and Bob get different roles, so the list has to bring in the holders of both.
        client.zt->state->setRoles({}, {}, {{uid(2), Moder::SHERIF}, {uid(3), Moder::PERM}});
        PopUpNavigator::open("PopupPoliceList");
        auto* list = qobject_cast<PopupPoliceList*>(client.zt->popuper->currentPopup());
        QVERIFY(list);
        // The popup starts in another state and fills itself later, so its texts are read only
        // once it is "normal".
        QVERIFY(QmlFixture::waitFor([&] { return list->state() == QLatin1String("normal"); }, 20000));
        QCOMPARE(text("policeTitle"), Str::getBase("police_list_title"));
        // findAll() returns visible items only, so this waits for rows really shown and not just
        // created.
        QVERIFY(QmlFixture::waitFor([&] { return findAll("nick").size() >= 2; }, 10000));
        QStringList nicks;
        for (QQuickItem* n : findAll("nick"))
            nicks << nickOf(n);
        // Only the presence of both is checked; their order in the list is left open.
        QVERIFY2(nicks.contains("Ann") && nicks.contains("Bob"), qPrintable(nicks.join(',')));
        QTest::qWait(300);
        QVERIFY(showsPicture(item("circle")));
        shot("moderators_police_list");
    }

    void moderatorMenu()
    {
        layer();
        client.zt->config->setInstId(uid(1));
        // The time is in milliseconds, and 5 * 86400000 sets the end five days from now. It must
        // lie in the future for an active PRO to be shown.
        ann->setPro_expires(double(QDateTime::currentMSecsSinceEpoch()) + 5 * 86400000.0);
        PopUpNavigator::open("PopupModerActions", userField(ann));
        QVERIFY(qobject_cast<PopupModerActions*>(client.zt->popuper->currentPopup()));
        QCOMPARE(nickOf(item("moderNick")), QString("Ann"));
        // Pairs each row's item name with the key of its title, so a row that is missing or
        // carries another row's text fails.
        for (const auto& [name, key] :
             std::initializer_list<std::pair<const char*, const char*>>{{"appointModer", "moder_appoint_moder"},
                                                                        {"appointSheriff", "moder_appoint_sheriff"},
                                                                        {"editRecord", "moder_edit_record"},
                                                                        {"openRemoved", "moder_removed_messages"}})
            QCOMPARE(QmlFixture::find(item(name), "rowTitle")->property("text").toString(), Str::getBase(key));
        // Visible because init() put the own id among the super admins.
        QVERIFY(item("superAdminBlock")->isVisible());
        // Only the start is compared, as the rest depends on the time at which the test runs.
        QVERIFY(text("proLine").startsWith("PRO: "));
        QCOMPARE(item("hardbanBut")->property("label").toString(), Str::getBase("moder_hardban"));
        QTest::qWait(300);
        QVERIFY(showsPicture(item("moderAvatar")));
        shot("moderators_menu");
    }

    void recordEditor()
    {
        layer();
        PopUpNavigator::open("PopUpUserEdit", {{"userId", uid(2)}});
        auto* editor = qobject_cast<PopUpUserEdit*>(client.zt->popuper->currentPopup());
        QVERIFY(editor);
        // Checked before the record is handed over: until then the popup has only an id and must
        // show that it is loading.
        QVERIFY(item("loadingBlock")->isVisible());
        // Plays the server's reply by calling the receiving method directly. The values cover
        // text, a number, a flag and a nested map, each of which the editor has to turn into
        // editable text.
        editor->onRecord(QVariantMap{{"id", uid(2)},
                                     {"nick", "Ann"},
                                     {"money", 2500.0},
                                     {"sex", true},
                                     {"Zeta", "z"},
                                     {"stickers", QVariantMap{{"pack_1", 3}}}});
        // One row for each of the six keys of the record.
        QVERIFY(QmlFixture::waitFor([&] { return findAll("fieldName").size() == 6; }, 10000));
        QStringList names;
        for (QQuickItem* n : findAll("fieldName"))
            names << n->property("text").toString();
        // Capitals sort before small letters, so "Zeta" comes ahead of "id" although it was put in
        // fifth.
        QCOMPARE(names.first(), QString("Zeta"));
        QStringList values;
        for (QQuickItem* v : findAll("inputTitle"))
            values << v->property("text").toString();
        // A whole number loses its decimals, 2500.0 becoming "2500", and the nested map is shown
        // as compact JSON.
        QVERIFY2(values.contains("2500") && values.contains("true") && values.contains("{\"pack_1\":3}"),
                 qPrintable(values.join('|')));
        shot("moderators_user_editor");
    }

    void privsLog()
    {
        fx = QmlFixture::popupLayer(900, 700);
        QVERIFY(fx);
        auto* page = new PagePrivs(client.zt->popuper);
        page->setUser(client.zt->me);
        page->start();
        // start() has to ask for the log at once, since nothing waits here.
        QVERIFY(!logAsks.isEmpty());
        const QString t = "1700000000000";
        // One line for each layout, told apart by more than the count of fields. In the first, a
        // ">" for a sent message, the id and the time form one field. The two with three fields
        // differ in whether the id stands alone first or is joined to the time in the second. The
        // last two keep the time in a field of its own, third or fourth.
        logAsks.last().second({">" + uid(2) + t + kTab + "two fields, sent", uid(2) + kTab + "1700000100000" + kTab + "three long",
                               "10.0.0.1" + kTab + uid(3) + "1700000200000" + kTab + "three short",
                               "10.0.0.2" + kTab + ">" + uid(3) + kTab + "1700000300000" + kTab + "four fields",
                               uid(2) + kTab + "10.0.0.3" + kTab + "-" + kTab + "1700000400000" + kTab + "five fields"},
                              "next", {});
        // Six entries for five lines: one is not a SmartText, so rowTexts() returns five.
        QVERIFY(QmlFixture::waitFor([&] { return page->allMessages()->count() == 6; }, 10000));
        const QStringList rows = rowTexts(page->allMessages());
        QCOMPARE(rows.size(), 5);
        // The reply runs from the oldest time to the newest, 1700000000000 to 1700000400000, and
        // the page must show it the other way round.
        QVERIFY2(rows.first().contains("five fields") && rows.last().contains("two fields, sent"),
                 qPrintable(rows.join('\n')));
        QQmlComponent c(fx->engine(), QUrl("qrc:/ZT/Moderation/Tools/PagePrivsView.qml"));
        // setParentItem() below gives the view a place on screen but no owner, so this pointer
        // keeps it. It is released at the end of the test, before cleanup() destroys the window
        // and the engine.
        std::unique_ptr<QQuickItem> view(qobject_cast<QQuickItem*>(c.create()));
        QVERIFY2(view, qPrintable(c.errorString()));
        view->setProperty("page", QVariant::fromValue<QObject*>(page));
        view->setSize(QSizeF(900, 700));
        view->setParentItem(fx->window()->contentItem());
        fx->window()->setColor(Qt::white); // the own profile's ground
        // Counts the rows on screen, where the earlier check counted those in the model.
        QVERIFY(QmlFixture::waitFor([&] { return findAll("logRow").size() == 5; }, 10000));
        QCOMPARE(itemText(QmlFixture::find(view.get(), "clearBut")), Str::getBase("privs_clear"));
        QVERIFY(QmlFixture::find(view.get(), "moreLogMoney"));
        shot("moderators_privs_log");
    }

    void removedMessages()
    {
        layer();
        PopUpNavigator::open("PopUpRemoveMessage", userField(ann));
        QVERIFY(qobject_cast<PopUpRemoveMessage*>(client.zt->popuper->currentPopup()));
        // Unlike the page above, this popup may ask only after it has opened, so the request is
        // awaited before last() is used.
        QVERIFY(QmlFixture::waitFor([&] { return !logAsks.isEmpty(); }, 10000));
        QCOMPARE(logAsks.last().first, uid(2));
        QStringList lines;
        for (int i = 0; i < 4; ++i)
            lines << QString::number(1700000000000LL + i * 60000) + kTab + "u." + uid(3) + " - "
                         + QString("spam number %1").arg(i) + kTab + "u." + uid(2);
        logAsks.last().second(lines, {}, {});
        QVERIFY(QmlFixture::waitFor([&] { return findAll("logRow").size() == 4; }, 10000));
        QCOMPARE(text("removedTitle"), Str::getBase("moder_removed_messages"));
        auto* popup = qobject_cast<PopUpRemoveMessage*>(client.zt->popuper->currentPopup());
        const QStringList rows = rowTexts(popup->page()->linesModel());
        QVERIFY2(rows.last().contains("spam number 3") && rows.last().contains("Bob") && rows.last().contains("Ann"),
                 qPrintable(rows.join('\n')));
        shot("moderators_removed_messages");
    }

    void accountActivity()
    {
        layer();
        PopUpNavigator::open("PopUpLog", userField(ann));
        QVERIFY(qobject_cast<PopUpLog*>(client.zt->popuper->currentPopup()));
        QVERIFY(QmlFixture::waitFor([&] { return !logAsks.isEmpty(); }, 10000));
        // The log must be asked for the user passed to the popup, not for the own one. The request
        // stays unanswered, so the picture shows the popup without lines.
        QCOMPARE(logAsks.last().first, uid(2));
        QCOMPARE(text("logTitle"), Str::getBase("moder_account_log_of", {"Ann"}));
        shot("moderators_account_activity");
    }

    void complaintForms()
    {
        layer();
        // A plain picture made in memory takes the place of a camera frame.
        QImage picture(120, 90, QImage::Format_RGB32);
        picture.fill(QColor("#3c8dbc"));
        PopUpNavigator::open("PopUpComplaint", {{"badUser", QVariant::fromValue<QObject*>(ann)},
                                                {"complainBitmap", picture},
                                                {"isVideo", true}});
        QVERIFY(qobject_cast<PopUpComplaint*>(client.zt->popuper->currentPopup()));
        QCOMPARE(text("complaintTitle"), Str::getBase("complaint_title_video"));
        QCOMPARE(nickOf(item("complaintNick")), QString("Ann"));
        // This form has subjects up to at least 8, while the form for a chat message below ends at
        // 4.
        QVERIFY(item("subject8"));
        QCOMPARE(text("finesLink"), Str::getBase("complaint_fines"));
        shot("moderators_complaint_user");
        client.zt->popuper->hideAll();

        auto* room = new ChatRoom("GEN_ru", "GEN_ru", ZTChat::notifier());
        // The room is added before it is selected by its id.
        ZTChat::addRoom(room);
        ZTChat::selectRoom("GEN_ru");
        // Puts a finished message into the room and returns it, so that one line can be kept as
        // the target of the complaint. All fields are set before addMessage(), so the room gets a
        // complete message.
        auto line = [&](ZTUser* from, ZTUser* to, const QString& text, bool priv) {
            auto* m = new ZTChatMessage(nullptr, text);
            m->from = from;
            m->to = to;
            m->isPriv = priv;
            m->roomid = "GEN_ru";
            m->time = double(QDateTime::currentMSecsSinceEpoch());
            room->addMessage(m);
            return m;
        };
        line(bob, nullptr, "hello everybody", false);
        // Ann has a second line after this one, so the marked picture has another row by the same
        // sender besides the target.
        ZTChatMessage* bad = line(ann, nullptr, "the bad line", false);
        line(ann, client.zt->me, "a whisper to me", true);
        line(client.zt->me, bob, "my whisper to Bob", true);
        line(bob, nullptr, "bye", false);
        PopUpNavigator::open("PopUpComplaint", {{"message", QVariant::fromValue<QObject*>(bad)}});
        QVERIFY(item("subject4"));
        // A short limit, as an absence can only be shown by waiting it out and the 3000 ms of
        // item() would be lost each time.
        QVERIFY(!fx->findWithin("subject5", 300));
        shot("moderators_complaint_message");

        const QImage marked = PopUpComplaint::markedChat(room, bad);
        // Encoded and decoded again before saving, so the JPEG step is covered as well. The
        // colours below are read from the unencoded image, because JPEG would shift them.
        QVERIFY(QmlFixture::saveScreenshot(QImage::fromData(PopUpComplaint::jpeg(marked), "JPEG"), "moderators_marked_chat"));
        bool target = false, author = false;
        // Walks down a single column near the left edge, where the ground of each row can be read.
        for (int y = 0; y < marked.height(); ++y) {
            // The mask drops the alpha byte, which would otherwise keep the pixel from equalling a
            // plain RGB constant.
            const QRgb c = marked.pixel(3, y) & 0xFFFFFF;
            target = target || c == PopUpComplaint::TARGET_ROW;
            // Full red and green with a blue of 161 to 199 is a light yellow. The range accepts a
            // tint without fixing its exact shade.
            author = author || (qRed(c) == 255 && qGreen(c) == 255 && qBlue(c) > 160 && qBlue(c) < 200);
        }
        // Each colour has to turn up at least once; where and on how many rows is not checked.
        QVERIFY(target && author);
    }
};

QTEST_MAIN(TestModeratorsScreens)
#include "test_moderators_screens.moc"
