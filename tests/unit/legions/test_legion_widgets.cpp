// The small legion views over a scripted chat link: the emblem's rank frame and its picture
// from the emblem loader, the preview's fit and the bitmap it uploads, the rank stars (the
// owner's edit, the click that never reaches the row beneath, a refusal put back), the
// rank tooltip and the fame change.

#include "../session/sessionfixture.h"

#include "core/appcontext.h"
#include "layout/display/prevloader.h"
#include "layout/legions/legionwidgets.h"
#include "payment/ztmoney.h"
#include "platform/picture/picturedecoder.h"
#include "user/poolusers.h"
#include "utils/str.h"

#include <QBuffer>
#include <QPainter>
#include <QQuickWindow>
#include <QtTest>
#include <memory>

namespace {

// Keeps the format open, because the tests need PNG for transparency and JPEG for an ordinary
// photo file.
QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray pictureBytes(int w, int h, const char* format = "PNG")
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(QColor(200, 40, 40));
    return encoded(img, format);
}

// The row a member's stars sit in: it counts the presses that reach it.
class Row : public QQuickItem
{
public:
    // Stands in for the list row under the stars, so that a press leaking through them can be
    // seen.
    explicit Row(QQuickItem* parent)
        : QQuickItem(parent)
    {
        // A QQuickItem accepts no mouse buttons by default. Without this the count would stay 0
        // even if the stars let a press through, and starsClick() would prove nothing.
        setAcceptedMouseButtons(Qt::LeftButton);
    }
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        ++presses;
        e->accept();
    }
};

} // namespace

class TestLegionWidgets : public QObject
{
    Q_OBJECT
    SessionFixture f;
    QStringList popups;

    int callCount(const QString& name) const { return int(f.chat->callsNamed(name).size()); }

private slots:
    void init()
    {
        f.setUp();
        f.chat->succeed();
        f.directory->succeed();
        f.logInAs(SessionFixture::uid(1), 100);
        popups.clear();
        // Only the text is recorded here; the callbacks and the price are of no use to these
        // tests.
        AppHooks::get().systemPopup = [this](const QString& text, std::function<void()>, const QString&,
                                             const QString&, bool, const QVariant&) { popups << text; };
        // The refusal texts are translated here, so starsRefused() compares the readable message
        // and not the key.
        Str::setBundle("en", {{"celebrity", "Celebrity"},
                              {"per_hour", "per hour"},
                              {"you_are_not_a_studio_owner", "not the owner"},
                              {"this_player_not_in_your_studio", "not a member"}});
        Str::setLocaleChain({"en"});
    }
    void cleanup()
    {
        // Decodes run on other threads and have to end before the session goes away.
        picture::waitForDecodes();
        f.tearDown();
    }

    void emblemRank_data()
    {
        QTest::addColumn<QString>("presetId"); // set before the user
        QTest::addColumn<int>("user"); // 0: none
        QTest::addColumn<QString>("userLegion");
        QTest::addColumn<int>("userStars");
        QTest::addColumn<int>("rank");
        QTest::addColumn<QString>("legionId");
        const QString owner = SessionFixture::uid(5);
        // The owner is recognised by the user id being equal to the legion id. The rank is then 6,
        // although the user's own stars are 0.
        QTest::newRow("owner") << QString() << 5 << owner << 0 << 6 << owner;
        QTest::newRow("rank 3") << QString() << 6 << owner << 3 << 3 << owner;
        // Without a user the emblem shows the legion itself, with the owner's frame of rank 6.
        QTest::newRow("no user") << owner << 0 << QString() << 0 << 6 << owner;
        // An id that was set before the user wins over the user's legion, while the rank still
        // comes from the user's stars.
        QTest::newRow("id set first") << SessionFixture::uid(9) << 6 << owner << 2 << 2 << SessionFixture::uid(9);
    }
    void emblemRank()
    {
        QFETCH(QString, presetId);
        QFETCH(int, user);
        QFETCH(QString, userLegion);
        QFETCH(int, userStars);
        QFETCH(int, rank);
        QFETCH(QString, legionId);
        LegionEmblema emblem;
        if (!presetId.isEmpty())
            emblem.setLegionId(presetId);
        ZTUser* u = nullptr;
        if (user) {
            u = PoolUsers::getUserById(SessionFixture::uid(user));
            u->setLegionId(userLegion);
            u->setStars(userStars);
        }
        emblem.setUser(u);
        QCOMPARE(emblem.stars(), rank);
        QCOMPARE(emblem.legionId(), legionId);
        // Ranks count from 1 and the frame files from 0, so rank 6 is drawn with studio_005_l and
        // rank 3 with studio_002_l.
        QCOMPARE(LegionEmblema::framePicture(rank, false), QString("studio_00%1_l").arg(rank - 1));
        // The other variant of the name is checked against the resources, so a rank without a
        // picture file fails here.
        QVERIFY(!QImage(":/zt/legions/" + LegionEmblema::framePicture(rank, true) + ".png").isNull());
    }

    // The picture comes from the loader's cache and is decoded off the thread; a legion
    // without one shows none, and a changed id drops a picture that arrives late.
    void emblemPicture()
    {
        PrevLoader* loader = f.zt->emblemLoader;
        const QString id = SessionFixture::uid(5);
        // Filled before the emblem asks, so the first id is served from the cache without a call
        // to the server.
        loader->updateCahe(id, pictureBytes(60, 40));
        LegionEmblema emblem;
        emblem.setLegionId(id);
        QTRY_VERIFY(emblem.hasImage());
        QCOMPARE(emblem.image().size(), QSize(60, 40));
        emblem.setLegionId(SessionFixture::uid(6));
        // The former picture goes at once, before anything is known about the new legion's emblem.
        QVERIFY(!emblem.hasImage());
        // Exactly one call in all: the second id had to be fetched and the first did not.
        QTRY_COMPARE(callCount("getEmblems"), 1);
        // The list answers the requested ids by position, and a null entry means that this legion
        // has no emblem.
        f.chat->callsNamed("getEmblems").last().onResult(QVariantMap{{"list", QVariantList{QVariant::fromValue(nullptr)}}, {"key", 0}});
        // To show that nothing appears, the decodes must be finished and their results delivered
        // first. Otherwise the check would pass merely by being early.
        picture::waitForDecodes();
        QCoreApplication::processEvents();
        QVERIFY(!emblem.hasImage());
        // Not a picture at all: nothing shown.
        loader->updateCahe(SessionFixture::uid(7), QByteArray("GIF89a not a picture"));
        emblem.setLegionId(SessionFixture::uid(7));
        picture::waitForDecodes();
        QCoreApplication::processEvents();
        QVERIFY(!emblem.hasImage());
    }

    void previewFit()
    {
        EmblemaPrev prev;
        QCOMPARE(prev.size(), QSizeF(154, 154));
        QCOMPARE(prev.getBitmapData().size(), QSize(154, 154)); // nothing shown: blank
        QCOMPARE(prev.getBitmapData().pixelColor(5, 5).alpha(), 0);
        const struct
        {
            QSize picture;
            QSize shown;
        } steps[] = {{{300, 100}, {154, 51}}, {{100, 80}, {100, 80}}, {{300, 300}, {154, 154}}};
        for (const auto& s : steps) {
            prev.setSource(pictureBytes(s.picture.width(), s.picture.height(), "JPEG"));
            // A new source ends the loaded state immediately, and it returns only when the decode
            // is done.
            QVERIFY(!prev.isLoad());
            QTRY_VERIFY(prev.isLoad());
            QCOMPARE(prev.size().toSize(), s.shown);
            QCOMPARE(prev.getBitmapData().size(), s.shown);
        }
        // Width 200 would give a height of 66.7, which is cut to 50 while the width stays, so a
        // fixed size may distort the picture.
        QCOMPARE(EmblemaPrev::fit(300, 100, 200, 50), QSize(200, 50)); // a fixed size: width, then at most height
        // A file that is no picture: the last one stays, not loaded.
        QSignalSpy failed(&prev, &EmblemaPrev::failed);
        prev.setSource("not a picture");
        QTRY_COMPARE(failed.count(), 1);
        QVERIFY(!prev.isLoad());
        // The size is still that of the last good step, 300 by 300 shown as 154 by 154.
        QCOMPARE(prev.size().toSize(), QSize(154, 154));
        // Empty bytes clear the preview, in contrast to unreadable ones, which leave the old
        // picture standing.
        prev.setSource({});
        QVERIFY(prev.picture().isNull());
    }

    // The upload is the preview redrawn as PNG: transparency survives, the file's bytes do not.
    void uploadKeepsAlpha()
    {
        QImage img(120, 60, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        // The left half becomes half-transparent blue and the right half stays clear. The painter
        // is a temporary, so it has finished by the end of this statement, before the image is
        // encoded.
        QPainter(&img).fillRect(QRect(0, 0, 60, 60), QColor(0, 0, 255, 128));
        const QByteArray file = encoded(img, "PNG");
        EmblemaPrev prev;
        prev.setSource(file);
        QTRY_VERIFY(prev.isLoad());
        const QByteArray png = prev.getPngData();
        QVERIFY(png.startsWith("\x89PNG"));
        const QImage back = picture::decode(png, picture::Limits::preview());
        // 120 by 60 is within the preview's limit, so redrawing keeps the size and the pixels can
        // be compared at the same places.
        QCOMPARE(back.size(), QSize(120, 60));
        QVERIFY(back.hasAlphaChannel());
        QCOMPARE(back.pixelColor(100, 30).alpha(), 0);
        // Redrawing may round the alpha value slightly, so a difference of 2 is allowed.
        QVERIFY(qAbs(back.pixelColor(20, 30).alpha() - 128) <= 2);
    }

    void starsClick()
    {
        QQuickWindow window;
        window.resize(200, 60);
        auto* row = new Row(window.contentItem());
        row->setSize(QSizeF(200, 60));
        // The stars are a child lying on top of the row. A press they did not accept would be
        // passed on to it.
        auto* stars = new LegionStatusIndikator(row);
        stars->setPosition(QPointF(10, 10));
        stars->setSize(QSizeF(stars->implicitWidth(), stars->implicitHeight()));
        stars->setUserId(SessionFixture::uid(3));
        stars->setStars(2);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Five stars share the width, so 2.5 fifths is the middle of the third one and a click
        // there asks for 3.
        const QPoint third = stars->mapToScene(QPointF(stars->width() * 2.5 / 5, 8)).toPoint();

        // Edit off: nothing changes, nothing is sent, and the row never hears of it.
        QTest::mouseClick(&window, Qt::LeftButton, {}, third);
        QCOMPARE(stars->stars(), 2);
        QCOMPARE(callCount("setStars"), 0);
        QCOMPARE(row->presses, 0);

        stars->setEdit(true);
        QTest::mouseClick(&window, Qt::LeftButton, {}, third);
        QCOMPARE(stars->stars(), 3);
        QCOMPARE(row->presses, 0);
        QCOMPARE(callCount("setStars"), 1);
        // The member's id goes first, then the new number of stars.
        QCOMPARE(f.chat->callsNamed("setStars").last().args, (QVariantList{SessionFixture::uid(3), 3}));
        // Code 0 confirms what is already shown, so the stars do not move.
        f.chat->callsNamed("setStars").last().onResult(0);
        QCOMPARE(stars->stars(), 3);
    }

    void starsRefused_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("popup");
        QTest::newRow("not the owner") << 1 << "not the owner";
        QTest::newRow("not a member") << 2 << "not a member";
    }
    void starsRefused()
    {
        QFETCH(int, code);
        QFETCH(QString, popup);
        LegionStatusIndikator stars;
        stars.setUserId(SessionFixture::uid(3));
        stars.setStars(4);
        stars.setEdit(true);
        stars.changeStars(1);
        // The new number is shown before the server has answered, which is why a refusal has
        // something to undo.
        QCOMPARE(stars.stars(), 1);
        f.chat->callsNamed("setStars").last().onResult(code);
        QCOMPARE(popups, QStringList{popup});
        // The refusal restores the 4 stars held before the change, whichever of the two codes it
        // was.
        QCOMPARE(stars.stars(), 4);
    }

    void tooltipAndFame()
    {
        const QString coins = ZTMoney::getMoneyStrFull(360);
        QVERIFY(coins.startsWith("360"));
        // Rank 3 earns 360 coins an hour. The amount is formatted by the same function as
        // elsewhere, so the test does not fix its wording.
        QCOMPARE(LegionStatusIndikator::getTooltip(3, false), "Celebrity " + coins + " per hour");
        // With the second argument true there is no tooltip for the same rank.
        QCOMPARE(LegionStatusIndikator::getTooltip(3, true), QString());
        const struct
        {
            int fame;
            const char* text;
            // A gain gets an explicit plus sign, a loss brings its own minus, and zero has
            // neither.
            QRgb color;
        } rows[] = {{15, "+15", 0x336600}, {-4, "-4", 0xCC0000}, {0, "0", 0x000000}};
        for (const auto& r : rows) {
            FameDeltaModel m;
            m.setFame(r.fame);
            QCOMPARE(m.text(), QString(r.text));
            // rgb() includes an opaque alpha byte that the expected values lack, so it is masked
            // off.
            QCOMPARE(m.color().rgb() & 0xFFFFFF, r.color);
        }
    }
};

QTEST_MAIN(TestLegionWidgets)
#include "test_legion_widgets.moc"
