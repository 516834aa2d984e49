// The complaint form: the post's body byte for byte, its headers, the subjects and the fines
// address of each form, and the marked picture of a room's chat, on a client with fake links.

#include "core/appsettings.h"
#include "core/jsonapi.h"
#include "core/preloaderconfig.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/messagerender.h"
#include "moderation/tools/complaint.h"
#include "unit/session/sessionfixture.h"

#include <QFile>

// The tests build a PopUpComplaint directly, give it a user or a message, and compare what it
// makes (body, request, subject list, fines address, picture) with exact expected values; no test
// sends the form. Before each test, init() sets up the fixture, logs in the own user and names two
// others, Ann and Bob, and cleanup() takes it all down again. Tests that need a chat make a room
// and fill it through line(). The picture test works out the row positions by itself from the same
// layouts, so its sizes must follow the drawing code.
class TestComplaint : public QObject
{
    Q_OBJECT
    SessionFixture f;
    ZTUserMe* me = nullptr;
    ZTUser* ann = nullptr;
    ZTUser* bob = nullptr;

    static QString uid(int n) { return SessionFixture::uid(n); }
    // Fills in the message before addMessage(), so the room gets it with its sender, receiver and
    // whisper flag in place. A null receiver is a line said to the whole room. The pointer comes
    // back so that a test can name the line as the offending one.
    ZTChatMessage* line(ChatRoom* room, ZTUser* from, ZTUser* to, const QString& text, bool priv)
    {
        auto* m = new ZTChatMessage(nullptr, text);
        m->from = from;
        m->to = to;
        m->isPriv = priv;
        m->roomid = room->id();
        room->addMessage(m);
        return m;
    }

private slots:
    void init()
    {
        // Must come first: the fake chat link and the login below belong to the fixture.
        f.setUp();
        f.chat->connected = true;
        me = f.logInAs(uid(1));
        me->setNick(QString::fromUtf8("Мой ник"));
        ann = PoolUsers::getUserById(uid(2));
        ann->setNick("Ann");
        ann->setIsFullInfo(true);
        bob = PoolUsers::getUserById(uid(3));
        bob->setNick("Bob");
        bob->setIsFullInfo(true);
    }
    void cleanup() { f.tearDown(); }

    void bodyMatchesTheFixture()
    {
        PopUpComplaint form;
        form.setBadUserObject(ann);
        form.setSubject(6);
        form.setNoteArea(QString()); // an empty note is still a part
        QFile fixture(QStringLiteral(ZT_SOURCE_DIR "/tests/unit/moderation/fixtures/complaint-body.bin"));
        // Opened without the Text flag, so no line endings are translated and the comparison is
        // byte for byte.
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        // The picture is six bytes, FF D8 and then "jpeg"; the escape ends at "j" because that is
        // no hex digit. These bytes are not valid UTF-8, so a body passed through a QString would
        // come out changed. The boundary is an argument, which keeps the result repeatable.
        QCOMPARE(form.body("BOUNDARY", QByteArray("\xFF\xD8jpeg")), fixture.readAll());
    }

    // The token goes out over https or to the loopback address, not over plain http to another
    // host, and an empty token adds no header at all.
    void requestHeaders_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("tokenSent");
        QTest::newRow("loopback") << "http://127.0.0.1:9/complaints/"
                                  << "abc" << true;
        QTest::newRow("https") << "https://complaints.example/"
                               << "abc" << true;
        QTest::newRow("plain http elsewhere") << "http://complaints.example/"
                                              << "abc" << false;
        QTest::newRow("no token set") << "http://127.0.0.1:9/complaints/"
                                      << "" << false;
    }
    void requestHeaders()
    {
        QFETCH(QString, base);
        QFETCH(QString, token);
        QFETCH(bool, tokenSent);
        // Both settings are written for each row, before the request is built, so no row inherits
        // the values of the one before.
        AppSettings::get().complaintsBase = base;
        AppSettings::get().complaintsToken = token;
        PopUpComplaint form;
        const QNetworkRequest r = form.request("B1");
        QCOMPARE(r.url().toString(), base + "api/complaints/");
        QCOMPARE(r.header(QNetworkRequest::ContentTypeHeader).toString(), QString("multipart/form-data; boundary=B1"));
        QCOMPARE(r.hasRawHeader("Auth-Token"), tokenSent);
        if (tokenSent)
            QCOMPARE(r.rawHeader("Auth-Token"), token.toUtf8());
        // No column holds this expectation: the form must agree with JSONAPI::maySendSession() for
        // its own address, whatever that answers.
        QCOMPARE(r.hasRawHeader(JSONAPI::SESSION_HEADER), JSONAPI::maySendSession(r.url()));
    }

    void subjectsAndFinesPerForm()
    {
        ChatRoom* room = new ChatRoom("GEN_ru", "GEN_ru", ZTChat::notifier());
        ZTChat::addRoom(room);
        ZTChatMessage* bad = line(room, bob, nullptr, "bad", false);
        const QString site = PreloaderConfig::ZELVARA_SITE_URL();

        PopUpComplaint user;
        user.setBadUserObject(ann);
        QVERIFY(!user.messageForm());
        QCOMPARE(user.subjectLabels().size(), 9);
        // Index 8 is the last of the nine subjects of the user form. The same 8 in the message
        // form below lies past its last index, 4, and gives "other" instead of "drugs".
        user.setSubject(8);
        QCOMPARE(user.subjectCode(), QString("drugs"));
        QCOMPARE(user.finesUrl().toString(), site + "administration/fines?userid=" + uid(2) + "#fines-add");

        PopUpComplaint message;
        message.setMessageObject(bad);
        QVERIFY(message.messageForm());
        QCOMPARE(message.subjectLabels().size(), 5);
        message.setSubject(8); // only the first five
        QCOMPARE(message.subjectCode(), QString("other"));
        // No user was set on this form: the id is that of the message's sender, Bob.
        QCOMPARE(message.finesUrl().toString(), site + "administration/fines?userid=" + uid(3) + "#fines-add");
    }

    void markedChat()
    {
        ChatRoom* room = new ChatRoom("GEN_ru", "GEN_ru", ZTChat::notifier());
        ZTChat::addRoom(room);
        line(room, bob, nullptr, "hello everybody", false);
        ZTChatMessage* bad = line(room, ann, nullptr, "the bad line", false);
        line(room, ann, me, "a whisper to me", true);
        line(room, me, bob, "my whisper to Bob", true); // not the author's: left out
        line(room, bob, ann, "Bob whispers to Ann", true);
        // Counted before the drawing and compared after it: making the picture must not add or
        // remove lines in the live room.
        const int rows = room->lines().size();
        const QImage image = PopUpComplaint::markedChat(room, bad);
        QCOMPARE(room->lines().size(), rows);

        // Each row's band of the picture, as the drawing lays the rows out.
        QList<std::pair<int, int>> bands;
        int y = 0;
        for (MessageRender* r : room->lines()) {
            SmartTextLayout layout;
            r->layoutInto(layout, PopUpComplaint::MARKED_WIDTH - 16, false);
            // A band is the layout's height plus 8, with its end exclusive: heights of 20 and 40
            // would give 0 to 28 and 28 to 76. The left-out whisper has a band too, so the sum is
            // still the picture's height.
            bands.append({y, y + layout.height + 8});
            y += layout.height + 8;
        }
        QCOMPARE(image.height(), y);
        QCOMPARE(image.width(), PopUpComplaint::MARKED_WIDTH);
        // Samples a row's background at half its height. The column x = 3 is inside the painted
        // area and left of the text, so no letter is hit; the mask drops the alpha byte.
        const auto ground = [&](int row) {
            return image.pixel(3, (bands[row].first + bands[row].second) / 2) & 0xFFFFFF;
        };
        // Yellow laid over white: red and green stay 255 and blue falls with the opacity, so 0.2
        // would give 204. The checks below allow a difference of 1 in blue for rounding in the
        // blend.
        const QRgb author = qRgb(255, 255, qRound(255 * (1 - PopUpComplaint::AUTHOR_ROW_OPACITY))) & 0xFFFFFF;
        QCOMPARE(ground(0), QRgb(0xFFFFFF));
        QCOMPARE(ground(1), QRgb(PopUpComplaint::TARGET_ROW));
        QVERIFY(qAbs(int(qBlue(ground(2))) - int(qBlue(author))) <= 1 && qRed(ground(2)) == 255 && qGreen(ground(2)) == 255);
        // Bob wrote this row, but to Ann: whispers to the author are tinted like her own lines.
        QVERIFY(qAbs(int(qBlue(ground(4))) - int(qBlue(author))) <= 1);
        // The left-out whisper leaves blank space: its band is all white.
        for (int yy = bands[3].first; yy < bands[3].second; ++yy)
            for (int x = 0; x < image.width(); ++x)
                QCOMPARE(image.pixel(x, yy) & 0xFFFFFF, QRgb(0xFFFFFF));
        // The row marked is painted from 6 px left of the text to the right edge.
        QCOMPARE(image.pixel(image.width() - 1, (bands[1].first + bands[1].second) / 2) & 0xFFFFFF,
                 QRgb(PopUpComplaint::TARGET_ROW));
        QCOMPARE(image.pixel(1, (bands[1].first + bands[1].second) / 2) & 0xFFFFFF, QRgb(0xFFFFFF));
        // Without a room nothing is marked.
        QCOMPARE(PopUpComplaint::markedChat(nullptr, bad).height(), 1);
        // JPEG is lossy, so the decoded picture is compared by size and not by pixels.
        const QImage jpeg = QImage::fromData(PopUpComplaint::jpeg(image), "JPEG");
        QCOMPARE(jpeg.size(), image.size());
    }
};

// Defines main(). The include after it is needed because a Q_OBJECT class declared in a .cpp file
// has its meta-object code in the .moc file.
QTEST_MAIN(TestComplaint)
#include "test_complaint.moc"
