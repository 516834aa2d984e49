// The decoder of pictures from others: what it refuses before decoding, what it refuses after,
// and that an asynchronous decode answers on the event thread, later, and only a live context.
#include "platform/picture/picturedecoder.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPointer>
#include <QTest>
#include <QThread>

using picture::Limits;
using picture::Verdict;

namespace {

// Encodes a picture of one flat colour in memory, so these inputs need no files. The progressive
// flag is handed to the writer for PNG too, where it is left at false in this document.
QByteArray written(const QSize& size, const QByteArray& format, bool progressive = false)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(QColor(40, 120, 200));
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    QImageWriter w(&b, format);
    w.setProgressiveScanWrite(progressive);
    w.write(img);
    return out;
}

// ZT_SOURCE_DIR has to be a string literal, as it is joined to the path at compile time. A seed
// that can't be opened comes back as an empty array; no seed row in verdicts_data() expects
// Verdict::Empty, so an absent file can't pass there for a refusal of its content.
QByteArray seed(const char* name)
{
    QFile f(QStringLiteral(ZT_SOURCE_DIR "/tests/fuzz/picture/corpus/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Names for the table's "preset" column, which is a plain int. Rows cast to int because QTest
// requires the streamed type to be the column's type.
enum Preset { PictureP, PreviewP, SlideP };

Limits preset(int p)
{
    // A value that is neither PictureP nor PreviewP gets the slide limits.
    return p == PictureP ? Limits::picture() : p == PreviewP ? Limits::preview() : Limits::slide();
}

} // namespace

// Lets QTest store a Verdict in a column and QFETCH read it back. It has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Verdict)

class TestPictureDecoder : public QObject
{
    Q_OBJECT
private slots:
    // The verdict depends on the limits as well as the bytes: the same progressive JPEG is Ok as a
    // picture but Progressive as a slide, and the same PNG passes as a preview but not as a slide.
    void verdicts_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("preset");
        QTest::addColumn<Verdict>("verdict");
        const QByteArray baseline = written({300, 200}, "jpeg");
        const QByteArray progressive = written({300, 200}, "jpeg", true);
        const QByteArray png = written({30, 20}, "png");
        QTest::newRow("baseline JPEG as a slide") << baseline << int(SlideP) << Verdict::Ok;
        QTest::newRow("progressive JPEG as a cover") << progressive << int(PictureP) << Verdict::Ok;
        QTest::newRow("progressive JPEG as a slide") << progressive << int(SlideP) << Verdict::Progressive;
        QTest::newRow("PNG as a preview") << png << int(PreviewP) << Verdict::Ok;
        QTest::newRow("PNG as a slide") << png << int(SlideP) << Verdict::NotJpegOrPng;
        QTest::newRow("hand-made baseline") << seed("jpeg_baseline_16x8.jpg") << int(SlideP) << Verdict::Ok;
        QTest::newRow("5000 scans") << seed("jpeg_progressive_5000_scans.jpg") << int(PictureP) << Verdict::TooManyScans;
        QTest::newRow("GIF outgrowing its screen")
            << seed("gif_frame_outgrows_screen.gif") << int(PictureP) << Verdict::NotJpegOrPng;
        QTest::newRow("JPEG header of 25 MP") << seed("jpeg_header_5000x5000.jpg") << int(PictureP) << Verdict::TooLarge;
        // At 4 bytes a pixel, 20000 x 20000 would need 1.6 GB, so the refusal has to come from the
        // header.
        QTest::newRow("PNG header of 400 MP") << seed("png_header_20000x20000.png") << int(PictureP) << Verdict::TooLarge;
        QTest::newRow("cover-sized picture as a preview") << written({2100, 10}, "jpeg") << int(PreviewP) << Verdict::TooLarge;
        // This has 10,010 pixels, fewer than the 60,000 of the 300 x 200 slide accepted above, so
        // it is the width that is refused and not the area.
        QTest::newRow("slide wider than sent") << written({1001, 10}, "jpeg") << int(SlideP) << Verdict::TooLarge;
        QTest::newRow("arithmetic coding") << seed("jpeg_arithmetic.jpg") << int(PictureP) << Verdict::Malformed;
        QTest::newRow("two frames") << seed("jpeg_two_frames.jpg") << int(PictureP) << Verdict::Malformed;
        QTest::newRow("scan before frame") << seed("jpeg_scan_before_frame.jpg") << int(PictureP) << Verdict::Malformed;
        QTest::newRow("height left to a later marker")
            << seed("jpeg_height_from_dnl.jpg") << int(PictureP) << Verdict::Malformed;
        QTest::newRow("BMP") << seed("bmp_tiny.bmp") << int(PictureP) << Verdict::NotJpegOrPng;
        QTest::newRow("empty") << QByteArray() << int(PictureP) << Verdict::Empty;
        // One byte over the limit, and no picture at all: expecting TooManyBytes pins the length
        // check ahead of the format check.
        QTest::newRow("preview over its bytes")
            << QByteArray(Limits::preview().maxBytes + 1, '\xff') << int(PreviewP) << Verdict::TooManyBytes;
    }
    void verdicts()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, preset);
        QFETCH(Verdict, verdict);
        Verdict got = Verdict::Ok;
        // The leading :: is needed because QFETCH has just declared a local int called preset,
        // which hides the function.
        const QImage img = picture::decode(bytes, ::preset(preset), &got);
        QCOMPARE(got, verdict);
        // A null image and a refusal go together in both directions: Ok must bring a picture, and
        // another verdict must not.
        QCOMPARE(img.isNull(), verdict != Verdict::Ok);
    }

    // A JPEG's header gives the size libjpeg decodes to, and the scans are counted up to the cap.
    void headers()
    {
        const picture::Header h = picture::inspect(written({300, 200}, "jpeg", true));
        QVERIFY(h.valid);
        QVERIFY(h.progressive);
        QCOMPARE(h.size, QSize(300, 200));
        QVERIFY(h.scans > 3);
        // Counting stops one past the cap: with a cap of 16 the answer is 17, which tells "too
        // many" from exactly 16 without walking all 5000 scans.
        QCOMPARE(picture::inspect(seed("jpeg_progressive_5000_scans.jpg"), 16).scans, 17);
        const picture::Header p = picture::inspect(written({30, 20}, "png"));
        QCOMPARE(p.format, picture::Format::Png);
        QCOMPARE(p.size, QSize(30, 20));
    }

    void asyncAnswersLaterOnTheEventThread()
    {
        // On the heap because the second half deletes it while a decode is pending.
        auto* context = new QObject;
        QList<QImage> got;
        QThread* answeredOn = nullptr;
        picture::decodeAsync(written({64, 48}, "png"), Limits::picture(), context, [&](const QImage& img) {
            got << img;
            answeredOn = QThread::currentThread();
        });
        QVERIFY(got.isEmpty()); // never inside the call
        // The answer arrives through the event loop, which this macro keeps running until the
        // count is 1 or the time is up.
        QTRY_COMPARE(got.size(), 1);
        QCOMPARE(got.first().size(), QSize(64, 48));
        QCOMPARE(answeredOn, QThread::currentThread());

        // A context gone before the answer is never called; a refused picture answers null.
        bool called = false;
        picture::decodeAsync(written({64, 48}, "png"), Limits::picture(), context,
                             [&](const QImage&) { called = true; });
        // No events are processed between the request and this delete, so an answer that is
        // already finished can't have been delivered yet.
        delete context;
        // Both steps are needed before the check: first the decode has to end, then an answer it
        // queued gets its chance to run. Without them the flag would be false merely because
        // nothing had arrived yet.
        picture::waitForDecodes();
        QCoreApplication::processEvents();
        QVERIFY(!called);
        QObject other;
        // Starts as a real 1 x 1 image, so that turning null proves the callback ran.
        QImage refused(1, 1, QImage::Format_RGB32);
        picture::decodeAsync(seed("gif_frame_outgrows_screen.gif"), Limits::picture(), &other,
                             [&](const QImage& img) { refused = img; });
        QTRY_VERIFY(refused.isNull());
    }
};

int main(int argc, char** argv)
{
    // Built before the test object and destroyed after it, as the waits above run on its event
    // loop.
    QGuiApplication app(argc, argv);
    TestPictureDecoder t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_picture_decoder.moc"
