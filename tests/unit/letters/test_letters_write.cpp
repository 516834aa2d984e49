// The composer and the letter view: the client's checks before anything is sent (the composer
// stays under the refusal with its text), "sendLetter" and its results, the message log and the
// coins report; the view's answer, edit, forward, complain and delete, and the forward text.

#include "unit/letters/lettersfixture.h"

#include "app/navigator/popupnavigator.h"
#include "layout/user/userlists.h"
#include "letters/letterpopups.h"
#include "payment/recpopups.h"
#include "platform/clock/timers.h"
#include "user/ztfametable.h"

#include <QtTest>

class TestLettersWrite : public QObject
{
    Q_OBJECT
    LettersFixture f;
    QList<QPair<QString, double>> spent;

    QString ann() const { return SessionFixture::uid(2); }
    ZTUser* annUser()
    {
        ZTUser* u = PoolUsers::getUserById(ann());
        u->setNick("Ann");
        u->setIsFullInfo(true);
        return u;
    }
    TVLetterModel* letter(const QString& id, ZTUser* from, ZTUser* to, bool read, QObject* parent, const QString& text = "hello")
    {
        auto* l = new TVLetterModel(parent);
        l->setId(id);
        l->setText(text);
        l->setFromUser(from);
        l->setToUser(to);
        l->setSendDate(QDateTime::fromMSecsSinceEpoch(1000, Qt::UTC));
        if (read)
            l->setReadDate(QDateTime::fromMSecsSinceEpoch(2000, Qt::UTC));
        return l;
    }
    PopUpLetterWrite* composer(ZTUser* to, const QString& text)
    {
        auto* w = qobject_cast<PopUpLetterWrite*>(
            PopUpNavigator::open("PopUpLetterWrite", {{"user", QVariant::fromValue<QObject*>(to)}}));
        if (w)
            w->setText(text);
        return w;
    }
    QList<RecordingLink::Call> sends() const { return f.chat->callsNamed("sendLetter"); }
    int myLevel() const { return f.zt->fameTable->getLevel(f.me->fame()); }
    PopUpLetterView* view(TVLetterModel* l)
    {
        auto* v = qobject_cast<PopUpLetterView*>(
            PopUpNavigator::open("PopUpLetterView", {{"letter", QVariant::fromValue<QObject*>(l)}}));
        return v;
    }

private slots:
    void init()
    {
        f.start();
        spent.clear();
        Statistic::eventSink =
            [this](const QString& category, const QString& action, const QString&, double value, const QVariant&) {
            if (category == "coins_spent")
                spent.append({action, value});
        };
    }
    void cleanup()
    {
        Statistic::reset();
        f.stop();
    }

    // What the client refuses before anything goes out: the refusal opens over the composer,
    // which keeps its text; a letter that passes is sent.
    void refusals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("money");
        QTest::addColumn<bool>("pro");
        QTest::addColumn<int>("ignoreBelowMine"); // the addressee's level: mine minus this; -1: 0
        QTest::addColumn<QString>("refusal"); // "" when it is sent
        QTest::newRow("spaces and line breaks")
            << QString(" \n\t \r\n") << 100 << false << 0 << QString("you_have_not_wrote_message");
        QTest::newRow("19 coins") << QString("hi") << 19 << false << 0 << QString("not_enough_coins");
        QTest::newRow("20 coins pass") << QString("hi") << 20 << false << 0 << QString();
        QTest::newRow("PRO, my level") << QString("hi") << 100 << true << 0 << QString("PopUpNeedMoreFame");
        QTest::newRow("PRO, one below mine") << QString("hi") << 100 << true << 1 << QString();
        QTest::newRow("PRO, level 0") << QString("hi") << 100 << true << -1 << QString();
        QTest::newRow("not PRO, my level") << QString("hi") << 100 << false << 0 << QString();
    }
    void refusals()
    {
        QFETCH(QString, text);
        QFETCH(int, money);
        QFETCH(bool, pro);
        QFETCH(int, ignoreBelowMine);
        QFETCH(QString, refusal);
        f.me->setMoney(money);
        f.me->setFame(2000);
        ZTUser* to = annUser();
        to->setIsPro(pro);
        to->setIgnore_level(ignoreBelowMine < 0 ? 0 : myLevel() - ignoreBelowMine);
        if (!refusal.isEmpty() && refusal != "PopUpNeedMoreFame" && refusal.contains('_'))
            refusal = Str::getBase(refusal);

        PopUpLetterWrite* w = composer(to, text);
        QVERIFY(w);
        QPointer<PopUpLetterWrite> guard(w);
        QCOMPARE(w->send(), refusal.isEmpty());
        if (refusal.isEmpty()) {
            QCOMPARE(sends().size(), 1);
            QCOMPARE(sends().first().args.value(1).toString(), text.trimmed());
            QTRY_VERIFY(!guard);
            return;
        }
        QVERIFY(sends().isEmpty());
        QCOMPARE(f.popupText(), refusal);
        QVERIFY(f.zt->popuper->queue().contains(w)); // parked under the refusal
        f.zt->popuper->hide();
        QCOMPARE(f.zt->popuper->currentPopup(), w);
        QCOMPARE(w->text(), text);
    }

    // The arguments: the addressee, the trimmed text, the session, and the edited letter's id
    // for an edit only. Result 2 logs the letter (type 4) and reports 20 coins on "send_letter".
    void sendArgumentsAndResult2_data()
    {
        QTest::addColumn<QString>("editId");
        QTest::newRow("new letter") << QString();
        QTest::newRow("edit") << QString("L7");
    }
    void sendArgumentsAndResult2()
    {
        QFETCH(QString, editId);
        ZTUser* to = annUser();
        to->setZelvara_id("z-ann");
        QObject owner;
        auto* w = new PopUpLetterWrite(f.zt->popuper);
        w->setLetterObject(letter(editId, f.me, to, false, &owner, "  the text \n"));
        QCOMPARE(w->viewState(), editId.isEmpty() ? QString("new") : QString("edit"));
        QCOMPARE(w->text(), QString("  the text \n"));
        f.zt->popuper->show(w);
        QVERIFY(w->send());
        QCOMPARE(sends().size(), 1);
        const QVariantList args = sends().first().args;
        QCOMPARE(args.size(), 4);
        QCOMPARE(args.at(0).toString(), ann());
        QCOMPARE(args.at(1).toString(), QString("the text"));
        QCOMPARE(args.at(2).toString(), QString("sess-1"));
        QCOMPARE(args.at(3).isNull(), editId.isEmpty());
        if (!editId.isEmpty())
            QCOMPARE(args.at(3).toString(), editId);
        sends().first().onResult(2);
        QTRY_COMPARE(f.nam->named("save_msg").size(), 1);
        const auto logged = f.nam->named("save_msg").first();
        QCOMPARE(logged.var("type"), QString("4"));
        QCOMPARE(logged.var("text"), QString("the text"));
        QCOMPARE(logged.var("to"), QString("z-ann"));
        QCOMPARE(spent, (QList<QPair<QString, double>>{{"send_letter", 20}}));
        QVERIFY(!f.zt->popuper->currentPopup());
    }

    // Result 1 and results the client does not know, or a failed call: the composer comes back
    // with its addressee, text and record, under the not-enough-coins popup or "error".
    void composerComesBack_data()
    {
        QTest::addColumn<int>("how"); // 1, 7, or -1 for a failed call
        QTest::addColumn<QString>("popup");
        QTest::newRow("result 1") << 1 << QString("not_enough_coins");
        QTest::newRow("result 7") << 7 << QString("error");
        QTest::newRow("failed call") << -1 << QString("error");
    }
    void composerComesBack()
    {
        QFETCH(int, how);
        QFETCH(QString, popup);
        ZTUser* to = annUser();
        PopUpLetterWrite* w = composer(to, "keep me");
        w->setMessage("the quoted letter");
        QPointer<PopUpLetterWrite> first(w);
        QVERIFY(w->send());
        QTRY_VERIFY(!first);
        RecordingLink::Call call = sends().first();
        if (how < 0)
            call.onError(QVariantMap{{"code", "NetConnection.Call.Failed"}});
        else
            call.onResult(how);
        QCOMPARE(f.popupText(), Str::getBase(popup));
        f.zt->popuper->hide();
        auto* back = qobject_cast<PopUpLetterWrite*>(f.zt->popuper->currentPopup());
        QVERIFY(back);
        QCOMPARE(back->text(), QString("keep me"));
        QCOMPARE(back->addressee(), to);
        QCOMPARE(back->message(), QString("the quoted letter"));
        QVERIFY(back->quotation());
        QCOMPARE(back->viewState(), QString("new"));
        QVERIFY(f.nam->named("save_msg").isEmpty());
        QVERIFY(spent.isEmpty());
    }

    // A refused letter leaves a parked mailbox alone; a letter that passes drops it.
    void onlyALetterThatPassesDropsTheMailbox()
    {
        QPointer<PopUpLetters> box = new PopUpLetters(f.zt->popuper);
        f.zt->popuper->show(box);
        PopUpLetterWrite* w = composer(annUser(), "   ");
        QVERIFY(!w->send());
        f.zt->popuper->hide(); // the refusal
        QCOMPARE(f.zt->popuper->currentPopup(), w);
        QVERIFY(box);
        w->setText("now");
        QVERIFY(w->send());
        QVERIFY(!f.zt->popuper->currentPopup());
        QTRY_VERIFY(!box);
    }

    // The preview refuses an empty text with the composer left in place, and shows the
    // trimmed text from the own user with the letter's read date.
    void preview()
    {
        PopUpLetterWrite* w = composer(annUser(), " \n ");
        w->preview();
        QCOMPARE(f.popupText(), Str::getBase("you_have_not_wrote_message"));
        f.zt->popuper->hide();
        QCOMPARE(f.zt->popuper->currentPopup(), w);
        w->setText("  look *smile*  ");
        w->preview();
        auto* p = qobject_cast<PopUpLetterPreview*>(f.zt->popuper->currentPopup());
        QVERIFY(p);
        QCOMPARE(p->letter()->text(), QString("look *smile*"));
        QCOMPARE(p->letter()->fromUser(), f.me);
        QCOMPARE(p->letter()->toUser(), annUser());
        QVERIFY(p->letter()->sendDate().isValid());
        p->hide();
        QCOMPARE(f.zt->popuper->currentPopup(), w);
        QVERIFY(sends().isEmpty());
    }

    // The forward text, byte for byte: both stars of the nick become carets, the level and the
    // id are joined.
    void forwardText()
    {
        const QString text = Letters::forwardText("Letter from", "*a*b", 7, SessionFixture::uid(5),
                                                  "01.02.2026 10:11", "body\r\nline");
        const QString expected = QString("\r\n\r\n") + QString(62, '-') + "\r\nLetter from *^a^b, 7"
                                 + SessionFixture::uid(5) + "*, 01.02.2026 10:11\r\n\r\nbody\r\nline";
        QCOMPARE(text, expected);
    }

    // The view's states and buttons: answer to a received letter quotes it to its sender; to an
    // own letter it writes again to the addressee without a quotation; edit hands the stored
    // letter with its id; no complaint about an own letter.
    void viewAnswersAndEdits()
    {
        ZTUser* other = annUser();
        QObject owner;
        TVLetterModel* received = letter("R1", other, f.me, true, &owner, "question");
        PopUpLetterView* v = view(received);
        QVERIFY(v);
        QCOMPARE(v->viewState(), QString("receivedRead"));
        QVERIFY(v->canComplain());
        QCOMPARE(v->party(), other);
        v->answer();
        auto* w = qobject_cast<PopUpLetterWrite*>(f.zt->popuper->currentPopup());
        QVERIFY(w);
        QCOMPARE(w->addressee(), other);
        QCOMPARE(w->letter()->fromUser(), f.me);
        QCOMPARE(w->message(), QString("question"));
        QVERIFY(w->letter()->id().isEmpty());
        QVERIFY(w->text().isEmpty());
        f.zt->popuper->hideAll();

        TVLetterModel* sent = letter("S1", f.me, other, false, &owner, "my words");
        v = view(sent);
        QCOMPARE(v->viewState(), QString("sendedNoRead"));
        QVERIFY(!v->canComplain());
        QCOMPARE(v->party(), other);
        v->complain(QVariant()); // no complaint about an own letter
        QCOMPARE(f.zt->popuper->currentPopup(), v);
        v->answer();
        w = qobject_cast<PopUpLetterWrite*>(f.zt->popuper->currentPopup());
        QCOMPARE(w->addressee(), other);
        QVERIFY(w->message().isEmpty());
        QVERIFY(w->text().isEmpty());
        f.zt->popuper->hideAll();

        v = view(sent);
        v->edit();
        w = qobject_cast<PopUpLetterWrite*>(f.zt->popuper->currentPopup());
        QCOMPARE(w->letter()->id(), QString("S1"));
        QCOMPARE(w->text(), QString("my words"));
        QCOMPARE(w->viewState(), QString("edit"));
        QVERIFY(f.nam->requests.isEmpty()); // closing an own letter reads nothing
        f.zt->popuper->hideAll();

        v = view(letter("S2", f.me, other, true, &owner));
        QCOMPARE(v->viewState(), QString("sendedRead"));
        v->edit(); // offered only on an unread own letter
        QCOMPARE(f.zt->popuper->currentPopup(), v);
    }

    // Forward: the picker of friends and followed users (each once), loading until the
    // directory answers; the pick closes the picker and opens the composer with the forward
    // text. Without friends or followed users the picker is empty at once.
    void forwardThroughThePicker()
    {
        ZTUser* other = annUser();
        other->setNick("A*n*n");
        QObject owner;
        TVLetterModel* l = letter("R1", other, f.me, true, &owner, "news");
        PopUpLetterView* v = view(l);
        v->forward();
        auto* picker = qobject_cast<PopUpUserList*>(f.zt->popuper->currentPopup());
        QVERIFY(picker);
        QCOMPARE(picker->state(), QString("empty"));
        f.zt->popuper->hideAll();

        f.me->setFriends_uids({{SessionFixture::uid(3), 1}, {SessionFixture::uid(4), 1}});
        f.me->setIdols({{SessionFixture::uid(4), 1}});
        view(l)->forward();
        picker = qobject_cast<PopUpUserList*>(f.zt->popuper->currentPopup());
        QCOMPARE(picker->state(), QString("loading"));
        Timers::advance(600); // the directory's batch
        QVERIFY(!f.directory->callsNamed("loadUsers").isEmpty());
        QCOMPARE(f.directory->callsNamed("loadUsers").first().args.value(0).toList().size(), 2);
        f.answerDirectory({{SessionFixture::uid(3), {{"nick", "Cid"}}}, {SessionFixture::uid(4), {{"nick", "Dan"}}}});
        QTRY_COMPARE(picker->state(), QString("normal"));
        QCOMPARE(picker->users().count(), 2);
        QPointer<PopUpUserList> pickerRef(picker);
        picker->selectRow(1);
        auto* w = qobject_cast<PopUpLetterWrite*>(f.zt->popuper->currentPopup());
        QVERIFY(w);
        QTRY_VERIFY(!pickerRef); // not among the popups that come back
        QCOMPARE(f.zt->popuper->queueLength(), 0);
        QVERIFY(w->addressee() && w->addressee() != other);
        QCOMPARE(w->text(), Letters::forwardTextOf(l));
        QVERIFY(w->text().contains("*A^n^n, "));
        QVERIFY(w->letter()->id().isEmpty());
    }

    // Deleting an unread letter to me from the view: "read_letter" goes first (the view's
    // closing), then "delete_letter"; the letter leaves the list shown under the view.
    void deleteReadsFirst()
    {
        ZTUser* other = annUser();
        auto* box = new PopUpLettersUnread(f.zt->popuper);
        TVLetterModel* l = letter("U1", other, f.me, false, box);
        TVLetterModel* keep = letter("U2", other, f.me, false, box);
        box->lettersProvider.append(l);
        box->lettersProvider.append(keep);
        f.zt->popuper->show(box);
        f.me->setLettersUnread(2);
        box->openLetter(l);
        auto* v = qobject_cast<PopUpLetterView*>(f.zt->popuper->currentPopup());
        QVERIFY(v);
        QCOMPARE(v->viewState(), QString("receivedNoRed"));
        v->remove();
        QCOMPARE(f.zt->popuper->currentPopup(), box);
        QStringList order;
        for (const auto& r : f.nam->requests)
            order << r.name();
        QCOMPARE(order, (QStringList{"read_letter", "delete_letter"}));
        QCOMPARE(box->lettersProvider.count(), 1);
        QCOMPARE(box->lettersProvider.at(0), keep);
        QVERIFY(f.nam->answer("read_letter", "ok"));
        QVERIFY(f.nam->answer("delete_letter", "ok"));
        QTRY_COMPARE(f.me->lettersUnread(), 1); // lowered once, by the read
    }

    // Closing the view by a click beside it reads the letter too, and takes it out of the
    // mailbox below.
    void closingBesideReads()
    {
        ZTUser* other = annUser();
        auto* box = new PopUpLetters(f.zt->popuper);
        TVLetterModel* l = letter("M1", other, f.me, false, box);
        box->lettersProvider()->loadFirst();
        box->lettersProvider()->addPage({l}, {});
        f.zt->popuper->show(box);
        box->openLetter(l);
        f.zt->popuper->backdropClick();
        QCOMPARE(f.zt->popuper->currentPopup(), box);
        QCOMPARE(f.nam->pending("read_letter").var("letter_id"), QString("M1"));
        QCOMPARE(box->lettersProvider()->count(), 0);
    }
};

QTEST_MAIN(TestLettersWrite)
#include "test_letters_write.moc"
