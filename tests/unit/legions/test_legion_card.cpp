// The legion card and my legion's editor over a scripted chat link and cloud API: the wage
// and its countdown text, leaving, the title and text saves (with their failures), buying
// an emblem, clearing the figures, dissolving, the info popup's close by the removal push,
// and the founding's spending report.

#include "legionsession.h"

#include "core/jsonapi.h"
#include "layout/display/prevloader.h"
#include "layout/legions/legioncallbacks.h"
#include "layout/legions/legions.h"
#include "platform/clock/timers.h"
#include "platform/picture/picturedecoder.h"
#include "translator/callbackrouter.h"
#include "translator/qntallymere.h"
#include "utils/str.h"
#include "utils/timeutils.h"

#include <QBuffer>
#include <QtTest>
#include <memory>

namespace {
// Encodes a one-colour picture in memory as real PNG bytes, so that the preview's decoder accepts
// it as it would a chosen file. The QBuffer writes straight into the returned array.
QByteArray png(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(QColor(20, 120, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}
} // namespace

class TestLegionCard : public LegionSession
{
    Q_OBJECT
    struct Shown
    {
        // What one systemPopup call carried. The callback is kept rather than run, so a test plays
        // the OK press by calling it and a dismissal by leaving it alone.
        QString text;
        std::function<void()> onOk;
        QVariant price;
    };
    // In the order shown. Tests take an entry out with takeFirst() before running its onOk, so
    // that popupTexts() afterwards holds only what the OK led to.
    QList<Shown> popups;
    int guestPrompts = 0;
    int noMoneyPrompts = 0;

    QStringList popupTexts() const
    {
        QStringList out;
        for (const Shown& s : popups)
            out << s.text;
        return out;
    }
    // My legion, loaded, with me as its owner (or as a member of rank 2).
    LegionModel* myLegion(bool owner)
    {
        // A legion's id is the user id of its owner. Taking my own id therefore makes me the
        // owner, while uid 5 leaves me a plain member of someone else's legion.
        ZTUserMe* me = f.zt->me;
        const QString id = owner ? me->id() : SessionFixture::uid(5);
        me->setLegionId(id);
        LegionModel* l = LegionModel::loadFromGAE(id);
        // Filling the record by hand spares the tests an answer to the get_studio request. For an
        // owner both keys are the same id, so the map keeps one member; otherwise it holds two.
        l->fill({{"title", "Wolves"}, {"text", "old"}, {"users", QVariantMap{{me->id(), true}, {id, true}}}});
        me->setLegion(l);
        me->setStars(owner ? 0 : 2);
        return l;
    }
    // Needs myLegion() first, because the editor is given whatever legion the logged-in user holds
    // at this moment.
    PopUpChangeTitleLegion* showEditor()
    {
        auto* editor = new PopUpChangeTitleLegion(popuper());
        editor->setLegionObject(f.zt->me->legion());
        popuper()->show(editor);
        return editor;
    }

private slots:
    void init()
    {
        // The session has to exist before the lines below, which write to its config. The session
        // id set next is the one titleSave() looks for in the request.
        startSession();
        f.zt->config->setSessionId("sess-1");
        popups.clear();
        guestPrompts = noMoneyPrompts = 0;
        // The hooks only record, so nothing waits for a person and each test decides itself
        // whether a popup is confirmed.
        AppHooks::get().systemPopup = [this](const QString& text, std::function<void()> onOk, const QString&,
                                             const QString&, bool, const QVariant& price) {
            popups << Shown{text, std::move(onOk), price};
        };
        AppHooks::get().showGuest = [this] { ++guestPrompts; };
        AppHooks::get().showNoMoney = [this](const QString&) { ++noMoneyPrompts; };
        // A key missing from this bundle comes out as the key itself. That is why the popup checks
        // compare bare keys such as "you_are_not_admin", while the wage texts are compared as
        // translated.
        Str::setBundle("en", {{"wages_no_time_p", "next in {0}"},
                              {"wages_help_p", "draw as {0}"},
                              {"professional", "Professional"},
                              {"yes", "Yes"}});
        Str::setLocaleChain({"en"});
    }
    void cleanup()
    {
        // Popups close while the session they may still call exists, then the decodes running on
        // other threads are waited for, and only then is the session taken down.
        popuper()->hideAll();
        picture::waitForDecodes();
        stopSession();
    }

    void wageCountsDownToTheHelpText()
    {
        LegionModel* l = myLegion(false);
        LegionCard card(l);
        QVERIFY(card.isMember());
        QVERIFY(!card.isOwner());
        card.wages();
        // Code 0 is the paid wage; its time is the wait in seconds before the next one.
        answer("getWagesLegion", QVariantMap{{"code", 0}, {"time", 3600}});
        QCOMPARE(f.zt->me->wagesLegionTime(), 3600);
        QCOMPARE(card.wagesText(), "next in " + TimeUtils::getTimeStr(3600));
        // Attached after the reply, so only changes made by the countdown are counted, not the one
        // the reply itself may cause.
        QSignalSpy changed(&card, &LegionCard::wagesTextChanged);
        // The clock takes milliseconds. 3601 seconds is one more than the wait of 3600, so the
        // countdown is certain to have reached zero.
        Timers::advance(3601 * 1000);
        QCOMPARE(f.zt->me->wagesLegionTime(), 0);
        QVERIFY(changed.count() > 0);
        // With no time left the text turns from the countdown to the help line, which names my
        // rank: the 2 stars given by myLegion(false) read as "Professional".
        QCOMPARE(card.wagesText(), QString("draw as Professional"));
    }

    // An empty popup column means that no popup may appear at all. The guest row is the one that
    // leads to the guest prompt instead of a message.
    void wageRefusals_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("popup");
        QTest::addColumn<int>("guest");
        QTest::newRow("too early") << 1 << "wages_no_time_error" << 0;
        QTest::newRow("no legion") << 2 << "not_work_in_studio" << 0;
        QTest::newRow("empty bank") << 3 << "not_money_in_studio" << 0;
        QTest::newRow("guest") << 8 << "" << 1;
    }
    void wageRefusals()
    {
        QFETCH(int, code);
        QFETCH(QString, popup);
        QFETCH(int, guest);
        LegionCard card(myLegion(false));
        f.zt->me->setWagesLegionTime(0);
        card.wages();
        // The refusal carries a time on purpose. The final check expects the wait to stay at the 0
        // set above, so only a reply with code 0 may start the countdown.
        answer("getWagesLegion", QVariantMap{{"code", code}, {"time", 3600}});
        QCOMPARE(popupTexts(), popup.isEmpty() ? QStringList() : QStringList{popup});
        QCOMPARE(guestPrompts, guest);
        QCOMPARE(f.zt->me->wagesLegionTime(), 0);
    }

    void leaveAsksFirstAndAlwaysClearsMyLegion()
    {
        LegionModel* l = myLegion(false);
        LegionCard card(l);
        card.leave();
        // The question comes first and the server call sits in its OK callback, so the count below
        // must still be zero.
        QCOMPARE(popupTexts(), QStringList{"are_you_really_want_to_leave_the_studio"});
        QCOMPARE(callCount("outLegion"), 0); // closed without OK: nothing
        popups.takeFirst().onOk();
        QCOMPARE(f.chat->callsNamed("outLegion").last().args, QVariantList{l->id()});
        // Even a refusal ends the membership on this side: code 1 shows its message, and my legion
        // id is cleared all the same.
        answer("outLegion", 1);
        QCOMPARE(popupTexts(), QStringList{"tax_gang_is_not_exist"});
        QVERIFY(f.zt->me->legionId().isEmpty());
    }

    void titleSave()
    {
        LegionModel* l = myLegion(true);
        PopUpChangeTitleLegion* editor = showEditor();
        // The title is trimmed before use, so three spaces become an empty title. It is shown on
        // the record and the editor closes at once, without waiting for the server.
        editor->saveTitle("   ");
        QCOMPARE(l->title(), QString());
        QVERIFY(!editor->isShown());
        const auto req = nam->pending("change_studio");
        QCOMPARE(req.method, QString("POST"));
        QCOMPARE(req.var("title"), QString());
        QCOMPARE(req.var("sid"), QString("sess-1"));
        QCOMPARE(req.var("inst"), QString("s2"));
        // The session id travels among the posted fields and must stay out of the address.
        QVERIFY(!req.url.toString().contains("sess-1"));
        // The content of the reply does not matter for a title: any answer that arrives keeps the
        // new one. textSave() differs, as it reads the reply.
        QVERIFY(nam->answer("change_studio", "whatever"));
        QTRY_COMPARE(nam->openCount("change_studio"), 0);
        QCOMPARE(l->title(), QString());

        // Every try fails: the title shown goes back.
        editor = showEditor();
        editor->saveTitle(" Bears ");
        QCOMPARE(l->title(), QString("Bears"));
        // The bound is inclusive: the first try plus MAX_RETRIES repeats have to fail before the
        // save gives up. Each round waits for the open request, fails it, and moves the clock on
        // to release the next.
        for (int i = 0; i <= JSONAPI::MAX_RETRIES; ++i) {
            QTRY_COMPARE(nam->openCount("change_studio"), 1);
            QVERIFY(nam->fail("change_studio"));
            Timers::advance(5000);
        }
        // The title goes back to the one held before this save, which is the empty title stored by
        // the first half, not "Wolves".
        QTRY_COMPARE(l->title(), QString());
    }

    void textSave_data()
    {
        QTest::addColumn<QByteArray>("reply"); // empty: every try fails
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("noted");
        // "ok" is the reply that keeps the text. The other rows leave "old" in the record and put
        // a note in the editor.
        QTest::newRow("ok") << QByteArray("ok") << "new text" << false;
        QTest::newRow("refused") << QByteArray("not_owner") << "old" << true;
        QTest::newRow("unreachable") << QByteArray() << "old" << true;
    }
    void textSave()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, stored);
        QFETCH(bool, noted);
        LegionModel* l = myLegion(true);
        PopUpChangeTitleLegion* editor = showEditor();
        QCOMPARE(editor->inputText(), QString("old"));
        editor->setInputText("new");
        editor->saveText();
        // Saving is locked while the request is under way, which is also how the test later
        // recognises that the outcome has been handled.
        QVERIFY(!editor->changeTextEnabled());
        // The request carries the text as it was when saved. It stays "new" although the record
        // ends up with "new text" in the row that succeeds.
        QCOMPARE(nam->pending("change_studio").var("text"), QString("new"));
        editor->setInputText("new text"); // typed on meanwhile: what the area holds at the reply
        if (reply.isEmpty()) {
            for (int i = 0; i <= JSONAPI::MAX_RETRIES; ++i) {
                QTRY_COMPARE(nam->openCount("change_studio"), 1);
                QVERIFY(nam->fail("change_studio"));
                Timers::advance(5000);
            }
        } else {
            QVERIFY(nam->answer("change_studio", reply));
        }
        // One wait serves success, refusal and failure alike, since each of them unlocks the
        // button again.
        QTRY_VERIFY(editor->changeTextEnabled());
        QCOMPARE(l->text(), stored);
        QCOMPARE(!editor->textNote().isEmpty(), noted);
        // Unlike a title save, a text save leaves the editor open whatever the outcome, so the
        // note can be read there.
        QVERIFY(editor->isShown());
    }

    void emblemPurchase_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("bought");
        QTest::addColumn<QString>("popup");
        QTest::addColumn<int>("noMoney");
        QTest::newRow("no money") << 2 << false << "" << 1;
        QTest::newRow("same emblem") << 10 << false << "studio_already_have_that_emblem" << 0;
        QTest::newRow("not allowed") << 8 << false << "you_are_not_admin" << 0;
        QTest::newRow("bought") << 0 << true << "" << 0;
        // A code without a case of its own counts as bought, exactly like 0. A new refusal code
        // would have to be handled explicitly or the emblem would be cached.
        QTest::newRow("unlisted") << 5 << true << "" << 0;
    }
    void emblemPurchase()
    {
        QFETCH(int, code);
        QFETCH(bool, bought);
        QFETCH(QString, popup);
        QFETCH(int, noMoney);
        LegionModel* l = myLegion(true);
        PopUpChangeTitleLegion* editor = showEditor();
        EmblemaPrev prev;
        editor->emblemaPrev = &prev;
        // Without a loaded picture the purchase stops before any call to the server.
        editor->buyEmblem(); // nothing chosen yet
        QCOMPARE(callCount("buyEmblemaLegion"), 0);
        prev.setSource(png(300, 100));
        // Decoding happens on another thread, so the picture is not ready right after setSource().
        QTRY_VERIFY(prev.isLoad());
        editor->buyEmblem();
        const auto call = f.chat->callsNamed("buyEmblemaLegion").last();
        QCOMPARE(call.args.value(1).toString(), l->id());
        const QByteArray sent = call.args.value(0).toByteArray();
        // The editor keeps the very bytes it sent, so that they can be compared with the call once
        // the reply is in.
        QCOMPARE(sent, editor->sentEmblem);
        // The preview's width limit of 154 scales 300 by 100 down to 154 by 51, as 154 * 100 / 300
        // is 51.3. The scaled picture is uploaded, not the file.
        QCOMPARE(picture::decode(sent, picture::Limits::preview()).size(), QSize(154, 51));
        answer("buyEmblemaLegion", code);
        PrevLoader* cache = f.zt->emblemLoader;
        // The emblem cache is keyed by legion id, which for an owner equals the user's own id. A
        // refusal must leave no entry there.
        QCOMPARE(cache->isCached(f.zt->me->id()), bought);
        QCOMPARE(editor->isShown(), !bought);
        QCOMPARE(editor->isCleanedUp(), bought);
        QCOMPARE(popupTexts(), popup.isEmpty() ? QStringList() : QStringList{popup});
        QCOMPARE(noMoneyPrompts, noMoney);
    }

    void clearAndDissolve()
    {
        myLegion(true);
        PopUpChangeTitleLegion* editor = showEditor();
        editor->clearStats();
        // The codes are particular to each call: here 2 means not the owner and 1 means no money,
        // whereas for buyEmblemaLegion 2 is the missing money.
        answer("clearStats", 2);
        QCOMPARE(popupTexts(), QStringList{"you_are_not_a_studio_owner"});
        QVERIFY(!editor->isCleanedUp());
        popups.clear();
        editor->clearStats();
        answer("clearStats", 1);
        QCOMPARE(noMoneyPrompts, 1);
        QVERIFY(!editor->isCleanedUp());
        editor->clearStats();
        answer("clearStats", 0);
        // Only success closes the editor. After either refusal it stayed usable, which is why the
        // same object could be asked three times.
        QVERIFY(editor->isCleanedUp());

        // The first editor is cleaned up by now, so dissolving needs a new one.
        editor = showEditor();
        editor->dissolve();
        QCOMPARE(popupTexts(), QStringList{"are_you_really_want_to_dissolve_your_studio"});
        // The price goes to the popup as ready text, with the sign and the grouping already in it.
        QCOMPARE(popups.first().price.toString(), QString("+40.000"));
        QCOMPARE(callCount("removeLegion"), 0);
        popups.takeFirst().onOk();
        QCOMPARE(callCount("removeLegion"), 1);
        answer("removeLegion", 2);
        QCOMPARE(popupTexts(), QStringList{"you_cant_dissolve_stranger_studio"});
    }

    // The removal of my legion closes an info popup of my legion, never one of another.
    void removalClosesMyLegionsInfoOnly()
    {
        LegionModel* mine = myLegion(true);
        // The router returns the object registered for a push name. Calling its methods directly
        // stands for a push from the server.
        auto* callbacks = qobject_cast<LegionCallbacks*>(f.zt->connector->router()->handlerOf("removeLegion"));
        auto* other = new PopUpLegionInfo(popuper());
        other->setLegionObject(LegionModel::loadFromGAE(SessionFixture::uid(7)));
        popuper()->show(other);
        callbacks->removeLegion(QVariantMap{{"id", mine->id()}});
        QVERIFY(!other->isCleanedUp());
        popuper()->hideAll();
        // The push just handled cleared my legion id, so it has to be set again before the second
        // removal can concern my legion.
        f.zt->me->setLegionId(mine->id());
        auto* info = new PopUpLegionInfo(popuper());
        info->setLegionObject(mine);
        QVERIFY(info->card);
        QCOMPARE(info->card->legion(), mine);
        popuper()->show(info);
        callbacks->removeLegion(QVariantMap{{"id", mine->id()}});
        QVERIFY(info->isCleanedUp());
    }

    void foundingReportsItsCost()
    {
        QStringList spent;
        // The sink receives each reported event. It holds a reference to the local list, so it is
        // detached by the reset at the end of the test.
        Statistic::eventSink =
            [&spent](const QString& category, const QString& action, const QString&, double value, const QVariant&) {
            spent << category + " " + action + " " + QString::number(value);
        };
        BoxLegions page;
        page.createLegion();
        answer("createLegion", 1);
        QVERIFY(spent.isEmpty());
        page.createLegion();
        answer("createLegion", 0);
        // The refusal with code 1 left no event, so the single entry comes from the second
        // founding and carries the full price of 100000.
        QCOMPARE(spent, QStringList{"coins_spent create_legion 100000"});
        Statistic::reset();
    }
};

// Supplies the main() that runs the slots above. The .moc include after it is needed because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestLegionCard)
#include "test_legion_card.moc"
