// The profile form's rules and the snapshot's geometry, apart from any popup: the crop of a
// picked picture, where the camera frame is cut and where the preview's mask opens, the nick
// while typing and as sent, the date of birth and the age gate, the form's bytes and where
// the form may go.

#include "core/appsettings.h"
#include "core/jsonapi.h"
#include "layout/user/profileedit.h"
#include "layout/user/takephoto.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QtTest>

namespace {
// Four quadrants of distinct colours, so a crop shows which part of the picture it kept.
QImage quadrants(int w, int h)
{
    // QImage leaves its pixels uninitialised, so the four rectangles must cover the whole picture.
    // The right and bottom ones take w - w / 2 and h - h / 2: at w = 5 the halves are 2 and 3 wide
    // and no column is left out.
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h / 2, Qt::red);
    p.fillRect(w / 2, 0, w - w / 2, h / 2, Qt::green);
    p.fillRect(0, h / 2, w / 2, h - h / 2, Qt::blue);
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, Qt::yellow);
    return img;
}
// The buffer writes straight into out, so the array holds the file's bytes once write returns. The
// writer's result is not checked: a format without an image plugin gives an empty array, which
// would fail the JPEG and PNG rows of pictureDecoding.
QByteArray encoded(const QImage& img, const char* format)
{
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    QImageWriter(&b, format).write(img);
    return out;
}
} // namespace

// Qt Test calls the private slots by name: a slot ending in _data fills a table, and the slot of
// the same name without that ending then runs once per row, reading the columns with QFETCH. A
// column's name and type must match in both.
class TestProfileForm : public QObject
{
    Q_OBJECT
private slots:
    // Runs after every test function and every data row, so the cloud address and upload hosts
    // that uploadAddress writes into the shared settings do not reach the next row.
    void cleanup() { AppSettings::reset(); }

    // Scale is the larger of 100 / width and 100 / height, so the shorter side fills the avatar.
    // The offsets are in avatar pixels after scaling: 200 x 100 keeps scale 1 and x = (100 - 200)
    // / 2 = -50, 100 x 300 gives y = (100 - 300) / 2 = -100.
    void avatarCrop_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::newRow("wide: the centre square") << QSize(200, 100) << 1.0 << -50 << 0;
        QTest::newRow("tall") << QSize(100, 300) << 1.0 << 0 << -100;
        QTest::newRow("square, larger") << QSize(400, 400) << 0.25 << 0 << 0;
        QTest::newRow("square, smaller: scaled up") << QSize(50, 50) << 2.0 << 0 << 0;
    }
    void avatarCrop()
    {
        QFETCH(QSize, picture);
        QFETCH(double, scale);
        QFETCH(int, x);
        QFETCH(int, y);
        const QImage out = ProfileForm::cropAvatar(quadrants(picture.width(), picture.height()));
        QCOMPARE(out.size(), QSize(100, 100));
        // The picture's centre lands on the avatar's centre, so each corner keeps its quadrant
        // and nothing of the fill shows.
        QCOMPARE(out.pixelColor(5, 5), QColor(Qt::red));
        // 94 is as far from the far edge as 5 is from the near one (99 - 94 = 5). The samples stay
        // well away from the middle, where scaling blends neighbouring quadrants.
        QCOMPARE(out.pixelColor(94, 5), QColor(Qt::green));
        QCOMPARE(out.pixelColor(5, 94), QColor(Qt::blue));
        QCOMPARE(out.pixelColor(94, 94), QColor(Qt::yellow));
        // The same scale and offsets as the rule gives, through the shared drawing.
        const QImage byRule = PhotoFrame::draw(quadrants(picture.width(), picture.height()), {scale, x, y}, {100, 100});
        // Compares whole pictures, so the expected scale and offsets are checked through the
        // pixels they produce. A change to the drawing in PhotoFrame::draw alone passes here, a
        // change to the crop rule does not.
        QCOMPARE(out, byRule);
    }

    // The photo is cut by the larger of the two ratios photo / camera, and the overhang is split
    // evenly between the two sides. The mask applies the same idea the other way: the largest
    // rectangle of the photo's proportions that fits the preview, centred in it.
    void snapshotGeometry_data()
    {
        QTest::addColumn<QSize>("camera");
        QTest::addColumn<QSize>("photo");
        QTest::addColumn<QSize>("preview");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<QRect>("mask");
        // Both ratios agree, 240 / 640 = 180 / 480 = 0.375, so nothing is cut off and the mask
        // opens over the whole preview. The preview is 300 wide and keeps the camera's
        // proportions: 300 * 480 / 640 = 225.
        QTest::newRow("default size, 640 x 480")
            << QSize(640, 480) << QSize(240, 180) << QSize(300, 225) << 0.375 << 0 << 0 << QRect(0, 0, 300, 225);
        // At 100 / 480 the frame is 133.33 wide, so x = (100 - 133.33) / 2 = -16.67, which is kept
        // as -16: fractions are dropped towards zero, not rounded. The mask is 225 square and
        // starts at (300 - 225) / 2 = 37.5, kept as 37.
        QTest::newRow("square from 4:3") << QSize(640, 480) << QSize(100, 100) << QSize(300, 225) << 100.0 / 480
                                         << -16 << 0 << QRect(37, 0, 225, 225);
        // Here the width decides: 600 / 640 = 0.9375 is more than 314 / 480. The frame becomes 450
        // high and y = (314 - 450) / 2 = -68. In the preview the photo is halved to 300 x 157, and
        // (225 - 157) / 2 = 34.
        QTest::newRow("wide banner") << QSize(640, 480) << QSize(600, 314) << QSize(300, 225) << 0.9375 << 0 << -68
                                     << QRect(0, 34, 300, 157);
        // The frame becomes 213.33 wide and x = (90 - 213.33) / 2 = -61.67, kept as -61. The
        // mask's width is 90 * 225 / 160 = 126.56, cut to 126 before centring: (300 - 126) / 2 =
        // 87, while centring the uncut width would give 86.
        QTest::newRow("tall banner") << QSize(640, 480) << QSize(90, 160) << QSize(300, 225) << 160.0 / 480 << -61
                                     << 0 << QRect(87, 0, 126, 225);
        // Another resolution with the same 4:3 proportions: the scale changes to 100 / 450, but
        // the offsets, the preview and the mask stay those of the 640 x 480 row.
        QTest::newRow("a camera of another mode") << QSize(600, 450) << QSize(100, 100) << QSize(300, 225)
                                                  << 100.0 / 450 << -16 << 0 << QRect(37, 0, 225, 225);
    }
    void snapshotGeometry()
    {
        QFETCH(QSize, camera);
        QFETCH(QSize, photo);
        QFETCH(QSize, preview);
        QFETCH(double, scale);
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(QRect, mask);
        QCOMPARE(PhotoFrame::previewSize(camera), preview);
        const PhotoFrame::Cut c = PhotoFrame::cut(camera, photo);
        // The scale is a quotient such as 100 / 480 with no exact binary value, hence the tolerant
        // comparison. The offsets and the mask are whole pixels and must match exactly.
        QVERIFY(qFuzzyCompare(c.scale, scale));
        QCOMPARE(c.x, x);
        QCOMPARE(c.y, y);
        QCOMPARE(PhotoFrame::maskFrame(preview, photo), mask);
        const QImage taken = PhotoFrame::take(quadrants(camera.width(), camera.height()), photo);
        QCOMPARE(taken.size(), photo);
        // The photo has to be opaque because the avatar made from it is uploaded as JPEG, a format
        // without transparency.
        QVERIFY(!taken.hasAlphaChannel());
        // Opposite corners must show opposite quadrants, which holds while the cut stays centred.
        // The samples sit one pixel inside the edge.
        QCOMPARE(taken.pixelColor(1, 1), QColor(Qt::red));
        QCOMPARE(taken.pixelColor(photo.width() - 2, photo.height() - 2), QColor(Qt::yellow));
    }

    // A camera that reports nothing yet, or 0 x 0, gives no geometry and no picture.
    void snapshotWithoutSize()
    {
        QVERIFY(PhotoFrame::previewSize({0, 0}).isEmpty());
        QVERIFY(PhotoFrame::maskFrame({}, {100, 100}).isNull());
        // Without a camera size the ratio would divide by zero, so the cut reports scale 0, and
        // callers can tell that there is nothing to draw.
        QCOMPARE(PhotoFrame::cut({0, 0}, {100, 100}).scale, 0.0);
        QVERIFY(PhotoFrame::take(QImage(), {100, 100}).isNull());
        // The mode asked of a camera is 600 wide in the camera's own proportions: 600 * 480 / 640
        // = 450. With 0 x 0 there are no proportions to keep, yet the width asked is still 600.
        QCOMPARE(PhotoFrame::requestedMode({640, 480}), QSize(600, 450));
        QCOMPARE(PhotoFrame::requestedMode({0, 0}).width(), 600);
    }

    // Collapsing runs while the user types: it drops leading blanks and shortens a run to one, but
    // has to leave one at the end, or a second word could not be started. Trimming is left to
    // saving, and takes tabs as well.
    void nickTyping_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("sent");
        QTest::newRow("runs of blanks") << "  ab  cd"
                                        << "ab cd"
                                        << "ab cd";
        QTest::newRow("one trailing blank stays, is trimmed at saving") << "ab  "
                                                                        << "ab "
                                                                        << "ab";
        QTest::newRow("tabs are not collapsed, but trimmed") << "\tab\t"
                                                             << "\tab\t"
                                                             << "ab";
    }
    void nickTyping()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(QString, sent);
        QCOMPARE(ProfileForm::collapseNick(typed), kept);
        QCOMPARE(ProfileForm::trimNick(ProfileForm::collapseNick(typed)), sent);
    }

    // Escapes the UTF-8 bytes of a character, not its code point: é is the two bytes C3 A9. The
    // characters left alone are those of JavaScript's encodeURI, so & and # pass unchanged. The
    // percent sign itself becomes %25, which keeps a typed %20 distinct from an encoded blank.
    void nickEncoding_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("sent");
        QTest::newRow("letter with an accent") << QString::fromUtf8("é") << "%C3%A9";
        QTest::newRow("ampersand and number sign stay") << "a&b#c"
                                                        << "a&b#c";
        QTest::newRow("space and percent") << "a b%"
                                           << "a%20b%25";
        QTest::newRow("reserved and marks stay") << "-_.!~*'();/?:@=+$,"
                                                 << "-_.!~*'();/?:@=+$,";
        QTest::newRow("Cyrillic") << QString::fromUtf8("Я") << "%D0%AF";
        QTest::newRow("quote and angle brackets") << "\"<>"
                                                  << "%22%3C%3E";
    }
    void nickEncoding()
    {
        QFETCH(QString, nick);
        QFETCH(QString, sent);
        QCOMPARE(ProfileForm::encodeNick(nick), sent);
    }

    // Months count from 0 and days from 1, and the result is midnight UTC in seconds, negative
    // before 1970. A day past the month's end rolls over instead of failing: 31 April 1990 is day
    // 7425 after the epoch, 1 May, and 7425 * 86400 = 641520000. 31 February 2000 becomes 2 March.
    void dateOfBirth_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month0");
        QTest::addColumn<int>("day");
        QTest::addColumn<qint64>("seconds");
        QTest::newRow("the last day before 1970") << 1969 << 11 << 31 << qint64(-86400);
        QTest::newRow("the epoch") << 1970 << 0 << 1 << qint64(0);
        QTest::newRow("a leap day") << 2000 << 1 << 29 << qint64(951782400);
        QTest::newRow("31 April rolls into May") << 1990 << 3 << 31 << qint64(641520000);
        QTest::newRow("31 February, leap year") << 2000 << 1 << 31 << qint64(951955200);
    }
    void dateOfBirth()
    {
        QFETCH(int, year);
        QFETCH(int, month0);
        QFETCH(int, day);
        QFETCH(qint64, seconds);
        QCOMPARE(ProfileForm::dobSeconds(year, month0, day), seconds);
    }

    // Months count from 0 here too, so 3 is April and 1 is February. 1900 has no leap day, being
    // divisible by 100 but not by 400, while 2000 has one.
    void daysOfMonths()
    {
        QCOMPARE(ProfileForm::daysInMonth(1990, 3), 30);
        QCOMPARE(ProfileForm::daysInMonth(2000, 1), 29);
        QCOMPARE(ProfileForm::daysInMonth(1900, 1), 28);
        QCOMPARE(ProfileForm::daysInMonth(2023, 11), 31);
    }

    // Age goes by the full date, not by the difference of years: 2026 - 2008 is 18 in the first
    // row and the answer is still no. Today is passed in, so the rows do not depend on the clock.
    // Someone born on 29 February comes of age on the 28th in a common year.
    void ageGate_data()
    {
        QTest::addColumn<QDate>("dob");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<bool>("adult");
        QTest::newRow("the day before the 18th birthday") << QDate(2008, 12, 27) << QDate(2026, 12, 26) << false;
        QTest::newRow("on the 18th birthday") << QDate(2008, 12, 27) << QDate(2026, 12, 27) << true;
        QTest::newRow("the day after") << QDate(2008, 12, 27) << QDate(2026, 12, 28) << true;
        QTest::newRow("born late in the year, 17 in January") << QDate(2008, 12, 31) << QDate(2026, 1, 1) << false;
        QTest::newRow("a leap-day birthday in a common year") << QDate(2008, 2, 29) << QDate(2026, 2, 28) << true;
        QTest::newRow("the day before it") << QDate(2008, 2, 29) << QDate(2026, 2, 27) << false;
    }
    void ageGate()
    {
        QFETCH(QDate, dob);
        QFETCH(QDate, today);
        QFETCH(bool, adult);
        QCOMPARE(ProfileForm::isAdult(dob, today), adult);
    }

    void formBytes_data()
    {
        QTest::addColumn<bool>("withAvatar");
        QTest::newRow("no new picture: no avatar part") << false;
        QTest::newRow("with the avatar part last") << true;
    }
    // The body is compared byte for byte, so the order of the parts, the CRLF pairs and the blank
    // line before each value are all fixed. The nick goes in already encoded by the rule of
    // encodeNick, and the girl flag goes out as sex with the text true.
    void formBytes()
    {
        QFETCH(bool, withAvatar);
        ProfileForm::Fields f;
        f.sid = "sess-1";
        f.nick = QString::fromUtf8("é & #1");
        f.dob = -86400;
        f.girl = true;
        f.inst = "s2";
        f.city = 524901;
        f.country = 643;
        // The id appears in the body just once, as the avatar's file name, so without a picture it
        // is not sent at all.
        f.userId = "u1";
        if (withAvatar)
            f.avatarJpeg = "JPEGBYTES";
        QByteArray expected = "--B\r\nContent-Disposition: form-data; name=\"sid\"\r\n\r\nsess-1\r\n"
                              "--B\r\nContent-Disposition: form-data; name=\"nick\"\r\n\r\n%C3%A9%20&%20#1\r\n"
                              "--B\r\nContent-Disposition: form-data; name=\"dob\"\r\n\r\n-86400\r\n"
                              "--B\r\nContent-Disposition: form-data; name=\"sex\"\r\n\r\ntrue\r\n"
                              "--B\r\nContent-Disposition: form-data; name=\"inst\"\r\n\r\ns2\r\n"
                              "--B\r\nContent-Disposition: form-data; name=\"city\"\r\n\r\n524901\r\n"
                              "--B\r\nContent-Disposition: form-data; name=\"country\"\r\n\r\n643\r\n";
        if (withAvatar)
            expected += "--B\r\nContent-Disposition: form-data; name=\"avatar\"; filename=\"u1.jpg\"\r\n"
                        "Content-Type: image/jpeg\r\n\r\nJPEGBYTES\r\n";
        // The two dashes after the boundary end the multipart body. The CRLF before a boundary
        // line belongs to that line and not to the value, so "sess-1" reaches the receiver without
        // a line break.
        expected += "--B--\r\n";
        QCOMPARE(ProfileForm::formBody(f, "B"), expected);
    }

    // The form carries the session id, so its address must pass several tests: https unless it is
    // on loopback, a host equal to the cloud API's or to a listed one, and no user name or
    // password. The host is compared whole, as a mere prefix would also accept
    // api.example.org.evil.com.
    void uploadAddress_data()
    {
        QTest::addColumn<QString>("cloud");
        QTest::addColumn<QStringList>("hosts");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        const QString cloud = "https://api.example.org/";
        QTest::newRow("https on the cloud API's host") << cloud << QStringList() << "https://api.example.org/up" << true;
        // Host names ignore case: QUrl lowers UP.example.net before the comparison, so the listed
        // spelling still matches.
        QTest::newRow("https on a listed upload host")
            << cloud << QStringList{"up.example.net"} << "https://UP.example.net/form" << true;
        QTest::newRow("https elsewhere") << cloud << QStringList() << "https://evil.example.com/up" << false;
        QTest::newRow("a host that only starts like the cloud's")
            << cloud << QStringList() << "https://api.example.org.evil.com/" << false;
        QTest::newRow("plain http to the cloud's host beyond loopback")
            << cloud << QStringList() << "http://api.example.org/up" << false;
        QTest::newRow("plain http on loopback")
            << "http://127.0.0.1:8080/" << QStringList() << "http://127.0.0.1:8080/cloud/upload" << true;
        QTest::newRow("another scheme") << cloud << QStringList() << "ftp://api.example.org/up" << false;
        QTest::newRow("credentials in the address") << cloud << QStringList() << "https://a:b@api.example.org/up" << false;
        // The address is the text of a server's reply, which can be an error page. Such text
        // yields neither a scheme nor a host and is refused like any other address.
        QTest::newRow("not an address") << cloud << QStringList() << "<html>error</html>" << false;
    }
    void uploadAddress()
    {
        QFETCH(QString, cloud);
        QFETCH(QStringList, hosts);
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        AppSettings::get().cloudApiBase = cloud;
        AppSettings::get().uploadHosts = hosts;
        QCOMPARE(ProfileForm::mayUploadTo(QUrl(url)), allowed);
    }

    // The format is judged by the bytes, as no file name is passed. JPEG and PNG are taken, while
    // BMP is refused although Qt can read it.
    void pictureDecoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("decoded");
        QTest::newRow("JPEG") << encoded(quadrants(64, 48), "jpeg") << true;
        QTest::newRow("PNG") << encoded(quadrants(64, 48), "png") << true;
        QTest::newRow("another format") << encoded(quadrants(64, 48), "bmp") << false;
        QTest::newRow("not a picture") << QByteArray("hello") << false;
        // A PNG head that claims 20000 x 20000: refused before any pixel is allocated.
        QByteArray huge = encoded(quadrants(4, 4), "png");
        // A PNG starts with an 8-byte signature and the 4-byte length and 4-byte name of its
        // header chunk, so the width is at offset 16 and the height at 20, both big-endian. 0x4e20
        // is 20000, and the two sides together claim 400 million pixels.
        const QByteArray side = QByteArray::fromHex("00004e20");
        huge.replace(16, 4, side);
        huge.replace(20, 4, side);
        QTest::newRow("too many pixels") << huge << false;
        // One byte more than the limit, so the row follows the constant if it changes.
        QTest::newRow("too many bytes") << QByteArray(ProfileForm::MAX_FILE_BYTES + 1, 'x') << false;
    }
    void pictureDecoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, decoded);
        QCOMPARE(!ProfileForm::decodePicture(bytes).isNull(), decoded);
    }
};

// The class is declared in a .cpp file, so its generated meta-object code must be included below,
// after the class is complete. Without it Q_OBJECT does not link.
QTEST_MAIN(TestProfileForm)
#include "test_profile_form.moc"
