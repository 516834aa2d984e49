// The legion views as the client shows them: my legion's editor with a picture chosen for
// the new emblem beside the current one, and the info popup of another legion (its emblem in
// the owner's frame, title, owner, text and figures). Each shot checks the texts it shows and
// a picture in every picture box.

#include "zt_qml_imports.h"

#include "app/layout/popup/ztpopuper.h"
#include "app/navigator/popupnavigator.h"
#include "core/ztconfig.h"
#include "layout/display/prevloader.h"
#include "layout/legions/legioncard.h"
#include "layout/legions/legions.h"
#include "platform/clock/frameclock.h"
#include "support/clientfixture.h"
#include "support/qmlfixture.h"
#include "support/quickitems.h"
#include "user/poolusers.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace zt::test;

namespace {
// Fills legions by hand, opens their popups through PopUpNavigator and checks the visible items
// against the values put in. init makes the client and then the popup layer, so a test can open a
// popup at once. legion supplies the record and emblemPng a picture, which updateCahe hands to the
// emblem loader under the legion's id before the popup opens. Since views fill in over time, the
// tests wait for a title, an item or a picture before they read the rest.
QString uid(int n) { return QString("u%1").arg(n, 31, 10, QChar('0')); }

// An emblem drawn here: a shield on a coloured ground.
QByteArray emblemPng(int w, int h, QColor ground)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(ground);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(250, 240, 200));
    p.setPen(QPen(QColor(60, 40, 20), 3));
    // The corners are fractions of the size, so the shield scales with the image. At 120 by 120 it
    // runs from (36, 24) and (84, 24) down to its tip at (60, 102).
    p.drawPolygon(QPolygonF{QPointF(w * 0.3, h * 0.2), QPointF(w * 0.7, h * 0.2), QPointF(w * 0.7, h * 0.55),
                            QPointF(w * 0.5, h * 0.85), QPointF(w * 0.3, h * 0.55)});
    // The painter must be done with the image before the image is saved.
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}
} // namespace

class TestLegionScreens : public QObject
{
    Q_OBJECT
    ClientFixture client;
    // Made in init once the client stands, and released in cleanup before the client is reset.
    std::unique_ptr<QmlFixture> fx;

    QList<QQuickItem*> visibleItems(const QString& name) const
    {
        // The full name is needed: the member of the same name hides the free function. Only
        // visible items are returned, so !item(...) holds for a hidden button as well as for a
        // missing one.
        return zt::test::visibleItems(fx->window()->contentItem(), name);
    }
    // value(0) gives null for an empty list, where indexing would not be allowed.
    QQuickItem* item(const QString& name) const { return visibleItems(name).value(0); }
    QString textOf(const QString& name) const { return visibleText(fx->window()->contentItem(), name); }
    // The picture box shows a picture at a size worth seeing.
    bool pictureIn(const QString& name, const char* flag)
    {
        // The item is looked up again on each pass, so one that appears late is still found. The
        // flag alone isn't enough, as a box shrunk to nothing could also report a loaded picture.
        return QmlFixture::waitFor(
            [&] {
            QQuickItem* i = item(name);
            return i && i->property(flag).toBool() && i->width() >= 40 && i->height() >= 40;
            },
            20000);
    }
    void shot(const QString& name) { QVERIFY(fx->screenshot(name, 200)); }
    LegionModel* legion(int owner, const QString& title, const QString& text, int members)
    {
        // A legion has the id of its owner. The members get consecutive ids starting with the
        // owner, so legion(7, ..., 4) holds uid(7) to uid(10) and the owner is one of the four.
        LegionModel* l = LegionModel::loadFromGAE(uid(owner));
        QVariantMap users;
        for (int i = 0; i < members; ++i)
            users.insert(uid(owner + i), true);
        l->fill({{"title", title}, {"text", text}, {"fame", 1250}, {"level", 3}, {"users", users}});
        return l;
    }

private slots:
    void init()
    {
        client.prepare({.virtualTime = true, .emptyStore = true, .resetTexts = false, .settingsFile = {}});
        QVERIFY(QmlFixture::loadTexts());
        client.make();
        ZTUserMe* me = client.zt->me;
        me->setId(uid(1));
        me->setNick("Nora");
        me->setMoney(50000);
        me->setIsFullInfo(true);
        client.zt->config->setSessionId("sess-1");
        client.zt->setCurrentState(ZT::NORMAL);
        FrameClock::instance()->start(30);
        fx = std::make_unique<QmlFixture>(QmlFixture::Options{.texts = false, .collectWarnings = false});
        QVERIFY(fx->loadPopupLayer(900, 640));
    }
    void cleanup()
    {
        // The popups are closed while the layer that shows them is still there.
        client.zt->popuper->hideAll();
        fx.reset();
        client.resetClient();
    }

    void editorWithAPicture()
    {
        ZTUserMe* me = client.zt->me;
        // Owner number 1 is Nora's own id, which makes this her legion.
        LegionModel* mine = legion(1, "Night Wolves", "Meet at nine by the river.", 5);
        me->setLegionId(mine->id());
        me->setLegion(mine);
        // The current emblem is blue and the chosen file below is red, so the two pictures can be
        // told apart in the shot.
        client.zt->emblemLoader->updateCahe(mine->id(), emblemPng(120, 120, QColor(40, 90, 160)));
        auto* editor = qobject_cast<PopUpChangeTitleLegion*>(
            PopUpNavigator::open("PopUpChangeTitleLegion", {{"legion", QVariant::fromValue<QObject*>(mine)}}));
        QVERIFY(editor);
        // The directory and its file vanish when this object goes out of scope, so it must live
        // until the preview has loaded.
        QTemporaryDir dir;
        QFile file(dir.filePath("wolf.png"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(emblemPng(300, 200, QColor(170, 40, 40)));
        // Closing flushes the data, so the editor reads a complete file.
        file.close();
        // The preview has to exist before a file is chosen, because the editor works with it
        // through emblemaPrev.
        QVERIFY(QmlFixture::waitFor([&] { return item("emblemPreview") != nullptr; }, 10000));
        QCOMPARE(editor->emblemaPrev.data(), qobject_cast<EmblemaPrev*>(item("emblemPreview"))); // what buy uploads
        editor->chooseFile(QUrl::fromLocalFile(file.fileName()));
        QVERIFY(pictureIn("emblemPreview", "isLoad"));
        // The file is 300 by 200, three to two. At 154 wide that shape gives 102.67, and the
        // expected height is the whole 102, so the picture isn't stretched.
        QCOMPARE(item("emblemPreview")->size().toSize(), QSize(154, 102));
        QVERIFY(pictureIn("editorEmblem", "hasImage"));
        QVERIFY(item("buyEmblemBut")->isEnabled());
        QCOMPARE(textOf("inputTitle"), QString("Night Wolves"));
        QCOMPARE(textOf("inputText"), QString("Meet at nine by the river."));
        QVERIFY(item("changeTextBut")->isEnabled());
        QCOMPARE(item("dissolveBut")->property("label").toString(), Str::getBase("legion_dissolve"));
        QCOMPARE(item("clearStatsBut")->property("label").toString(), Str::getBase("legion_clear_stats"));
        shot("legion_editor_picture");
    }

    void infoPopup()
    {
        // Nora is given no legion in this test, so she looks at this one as an outsider.
        LegionModel* other = legion(7, "Red Foxes", "We race every Sunday.", 4);
        ZTUser* owner = PoolUsers::getUserById(uid(7));
        owner->setNick("Marta");
        owner->setMoney(23400);
        owner->setOnline(true);
        owner->setIsFullInfo(true);
        client.zt->emblemLoader->updateCahe(other->id(), emblemPng(120, 120, QColor(200, 110, 30)));
        auto* info = qobject_cast<PopUpLegionInfo*>(
            PopUpNavigator::open("PopUpLegionInfo", {{"legion", QVariant::fromValue<QObject*>(other)}}));
        QVERIFY(info);
        // Waiting for the title first means that the card has its record before the other texts
        // are compared.
        QVERIFY(QmlFixture::waitFor([&] { return textOf("cardTitle") == "Red Foxes"; }, 10000));
        QVERIFY(pictureIn("cardEmblem", "hasImage"));
        QCOMPARE(item("cardEmblem")->property("stars").toInt(), 6);
        QCOMPARE(textOf("cardText"), QString("We race every Sunday."));
        QCOMPARE(textOf("cardMembers"), Str::getBase("legion_members_p", {4}));
        QCOMPARE(textOf("cardFame"), Str::getBase("legion_fame_p", {1250}));
        QCOMPARE(textOf("cardMoney"), QString("23400"));
        // Compares pointers: the card must show the very user object that the pool returned, not
        // merely one with the same nick.
        QVERIFY(QmlFixture::waitFor(
            [&] { return item("cardOwner") && item("cardOwner")->property("user").value<QObject*>() == owner; }, 10000));
        // Not my legion: neither a member's nor the owner's buttons.
        QVERIFY(!item("cardWagesBut"));
        QVERIFY(!item("cardLeaveBut"));
        QVERIFY(!item("cardEditBut"));
        shot("legion_info_popup");
    }
};

// Provides main for this test program; the .moc file included next holds the meta-object code that
// lets Qt Test find the slots.
QTEST_MAIN(TestLegionScreens)
#include "test_legion_screens.moc"
