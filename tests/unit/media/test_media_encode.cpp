// Encoding the synthetic camera and microphone into FLV tags: codecs, size and pace as ffprobe
// reads them, settings changed while publishing, budgets, and the H.264 framing helpers.

#include "mediatest.h"
#include "platform/media/capture.h"
#include "platform/media/codecs.h"
#include "platform/media/encoder.h"
#include "platform/media/flv.h"
#include "platform/media/framesource.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace media;

namespace {
// Sends drawn or random pictures and made-up sound through the encoder and checks what comes out.
// A recorder gathers the encoder's tags in the order they are emitted, and the tests then inspect
// them, decode them with VideoDecoder or write them to a file for ffprobe. Encoding finishes some
// time after a picture is handed over, so tests that count pictures wait for each one before
// sending the next. Byte framing and the choice of a view size are checked without an encoder.
struct Recorder
{
    QList<FlvTag> tags;
    // The lambdas hold a pointer to this recorder, so it must stay where it is once attached.
    // Attaching before start() makes sure that the opening configuration tag is kept.
    void attach(StreamEncoder& e)
    {
        QObject::connect(&e, &StreamEncoder::videoTag, [this](quint32 ts, const QByteArray& b) {
            tags.append({FlvTag::Video, ts, b});
        });
        QObject::connect(&e, &StreamEncoder::audioTag, [this](quint32 ts, const QByteArray& b) {
            tags.append({FlvTag::Audio, ts, b});
        });
    }
    int count(quint8 type) const
    {
        // Configuration tags carry no sound or picture and would make the count too high.
        return int(std::count_if(tags.begin(), tags.end(),
                                 [type](const FlvTag& t) { return t.type == type && !flv::isSequenceHeader(t); }));
    }
};
} // namespace

class TestMediaEncode : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // Hands the picture to the encoder n times, 66 ms apart from ts on, each one encoded.
    static void feedPictures(StreamEncoder& enc, const QImage& pic, qint64& ts, int n)
    {
        for (int i = 0; i < n; ++i, ts += 66) {
            // Read before the call, since the encoder may finish at any moment after it. With one
            // picture under way at a time, none is skipped for arriving too fast. ts is a
            // reference, so a later call carries on: five pictures from 0 leave it at 330.
            const qint64 before = enc.videoFrames();
            enc.encodeVideo(pic, ts);
            QTRY_VERIFY(enc.videoFrames() > before);
        }
    }

private slots:
    void avcFraming()
    {
        // The low five bits of the first byte give the unit's type: 0x67 is 7, the sequence
        // parameters (SPS), 0x68 is 8, the picture parameters (PPS), and 0x65 is 5, a keyframe
        // slice.
        const QByteArray sps("\x67\x4d\x40\x1e\xaa", 5), pps("\x68\xee\x3c\x80", 4), idr("\x65\x88\x84", 3);
        // Start codes of four and of three bytes are mixed, as both are legal in one stream.
        const QByteArray annexB = QByteArray("\x00\x00\x00\x01", 4) + sps + QByteArray("\x00\x00\x01", 3) + pps
                                  + QByteArray("\x00\x00\x01", 3) + idr;
        const QByteArray prefixed = avc::toLengthPrefixed(annexB);
        // Each start code gives way to a four-byte big-endian length, here 5, 4 and 3.
        QCOMPARE(prefixed, QByteArray("\x00\x00\x00\x05", 4) + sps + QByteArray("\x00\x00\x00\x04", 4) + pps
                               + QByteArray("\x00\x00\x00\x03", 4) + idr);
        QCOMPARE(avc::toLengthPrefixed(prefixed), prefixed); // already framed: left alone
        const QByteArray conf = avc::decoderConfiguration(annexB);
        // Version 1, then profile, compatibility and level copied from SPS bytes 1 to 3. 0xff says
        // that lengths take four bytes and 0xe1 that one SPS follows.
        QCOMPARE(conf.left(6), QByteArray("\x01\x4d\x40\x1e\xff\xe1", 6));
        QCOMPARE(conf.mid(6, 2 + sps.size()), QByteArray("\x00\x05", 2) + sps);
        // The offset is 6 fixed bytes, 2 of length and the 5 of the SPS, so 13. Comparing all that
        // is left also proves that the keyframe slice was not taken in.
        QCOMPARE(conf.mid(8 + sps.size()), QByteArray("\x01\x00\x04", 3) + pps);
        QVERIFY(avc::decoderConfiguration(QByteArray("\x00\x00\x01\x68\x01", 5)).isEmpty()); // no SPS
    }

    void publish_data()
    {
        QTest::addColumn<int>("codec");
        QTest::addColumn<int>("audio");
        QTest::addColumn<QString>("vname");
        QTest::addColumn<QString>("aname");
        QTest::addColumn<int>("rate");
        QTest::newRow("h264+speex") << int(VideoEncoderSettings::H264) << int(StreamEncoder::Speex) << "h264"
                                    << "speex" << 16000;
        QTest::newRow("flv1+nellymoser") << int(VideoEncoderSettings::Flv1) << int(StreamEncoder::Nellymoser) << "flv1"
                                         << "nellymoser" << 44100;
    }
    void publish()
    {
        QFETCH(int, codec);
        QFETCH(int, audio);
        QFETCH(QString, vname);
        QFETCH(QString, aname);
        QFETCH(int, rate);
        VideoEncoderSettings s;
        s.codec = VideoEncoderSettings::Codec(codec);
        s.quality = 80;
        s.keyframeInterval = 15;
        mediatest::SyntheticPublisher sources(s, StreamEncoder::AudioCodec(audio));
        StreamEncoder& enc = sources.enc;
        Recorder rec;
        rec.attach(enc);
        QSignalSpy meta(&enc, &StreamEncoder::metaDataChanged);
        // run() returns the milliseconds it covered, and the picture count expected below is
        // worked out from that and not from the 2000 asked for.
        const qint64 ms = sources.run(2000, 200);

        QVERIFY(!rec.tags.isEmpty());
        const auto anyVideo = std::find_if(rec.tags.begin(), rec.tags.end(),
                                           [](const FlvTag& t) { return t.type == FlvTag::Video; });
        QVERIFY(anyVideo != rec.tags.end());
        // H.264 needs its configuration before the first picture, while FLV1 has none and starts
        // with a picture.
        QCOMPARE(flv::isSequenceHeader(*anyVideo), codec == VideoEncoderSettings::H264);
        const auto firstVideo = std::find_if(rec.tags.begin(), rec.tags.end(), [](const FlvTag& t) {
            return t.type == FlvTag::Video && !flv::isSequenceHeader(t);
        });
        // A decoder can't begin on a picture that refers to earlier ones.
        QVERIFY(flv::isKeyFrame(*firstVideo));
        QTRY_VERIFY(!meta.isEmpty());
        const QVariantMap m = enc.metaData();
        QCOMPARE(m.value("width").toInt(), 320);
        // These are the codec numbers of the FLV format: 7 for AVC, 2 for H.263, 11 for Speex and
        // 6 for Nellymoser.
        QCOMPARE(m.value("videocodecid").toInt(), codec == VideoEncoderSettings::H264 ? 7 : 2);
        QCOMPARE(m.value("audiocodecid").toInt(), audio == StreamEncoder::Speex ? 11 : 6);
        QCOMPARE(m.value("audiosamplerate").toInt(), rate);

        const QString path = m_dir.filePath(QString(QTest::currentDataTag()) + ".flv");
        QVERIFY(FlvWriter::writeFile(path, rec.tags));
        // nb_read_frames is what ffprobe counted while reading, not a figure taken from a header.
        const auto v = mediatest::ffprobe(path, "v:0", "codec_name,width,height,nb_read_frames", true);
        QCOMPARE(v.value("codec_name"), vname);
        QCOMPARE(v.value("width"), QStringLiteral("320"));
        QCOMPARE(v.value("height"), QStringLiteral("240"));
        // 15 pictures a second: 2000 ms give 30, and the check allows 30 * 0.1 + 1 = 4 either way.
        const double expected = ms * 15 / 1000.0;
        const int frames = v.value("nb_read_frames").toInt();
        QVERIFY2(std::abs(frames - expected) <= expected * 0.1 + 1,
                 qPrintable(QStringLiteral("%1 frames, %2 expected").arg(frames).arg(expected)));
        const auto a = mediatest::ffprobe(path, "a:0", "codec_name,sample_rate");
        QCOMPARE(a.value("codec_name"), aname);
        QCOMPARE(a.value("sample_rate").toInt(), rate);
        QVERIFY(rec.count(FlvTag::Audio) > 20);
    }

    void settingsChangeWhilePublishing()
    {
        StreamEncoder enc;
        VideoEncoderSettings s;
        s.width = 320;
        s.height = 240;
        // Longer than all the pictures fed here, so a later keyframe can only come from the new
        // size or from the request, not from the regular interval.
        s.keyframeInterval = 100;
        enc.setVideoSettings(s);
        Recorder rec;
        rec.attach(enc);
        enc.start();
        const QImage pic = SyntheticCamera::drawTestPicture(QSize(640, 480), 0, true);
        qint64 ts = 0;
        auto feed = [&](int n) { feedPictures(enc, pic, ts, n); };
        feed(5);
        s.width = 160;
        s.height = 120;
        enc.setVideoSettings(s);
        feed(5);
        // Two runs, each opened by its configuration and a keyframe.
        QList<int> headers;
        for (int i = 0; i < rec.tags.size(); ++i)
            if (flv::isSequenceHeader(rec.tags[i]))
                headers.append(i);
        QCOMPARE(headers.size(), 2);
        // No sound is fed, so nothing can come between the configuration and its keyframe.
        QVERIFY(flv::isKeyFrame(rec.tags[headers[1] + 1]));
        VideoDecoder dec;
        QList<QSize> sizes;
        for (const auto& t : rec.tags) {
            QList<DecodedVideo> out;
            // One decoder reads both runs without a reset, so it has to take the new configuration
            // in the middle of the stream.
            QVERIFY(dec.decodeFlv(t.body, t.timestamp, out));
            for (const auto& f : out)
                if (sizes.isEmpty() || sizes.last() != f.image.size())
                    sizes.append(f.image.size());
        }
        // The extra parentheses keep the commas in the braces from being read as macro arguments.
        QCOMPARE(sizes, (QList<QSize>{QSize(320, 240), QSize(160, 120)}));
        // A late listener gets the configuration again with the next keyframe.
        enc.requestKeyFrame();
        // Index of the first tag that the next picture will add.
        const int before = int(rec.tags.size());
        feed(1);
        QVERIFY(flv::isSequenceHeader(rec.tags[before]));
        QVERIFY(flv::isKeyFrame(rec.tags[before + 1]));
    }

    // Pictures converted straight to the size a view draws them at (odd sizes included, which
    // swscale's vector code writes past), with the full-size picture still to be had.
    void conversionToTheDrawnSize()
    {
        StreamEncoder enc;
        VideoEncoderSettings s;
        s.width = 320;
        s.height = 240;
        enc.setVideoSettings(s);
        Recorder rec;
        rec.attach(enc);
        enc.start();
        const QImage pic = SyntheticCamera::drawTestPicture(QSize(320, 240), 0, true);
        qint64 ts = 0;
        feedPictures(enc, pic, ts, 4);
        // Two odd sizes, an enlargement, the decoded size itself and an empty size, which asks for
        // no scaling.
        const QList<QSize> sizes = {QSize(365, 274), QSize(161, 121), QSize(640, 480), QSize(320, 240), QSize()};
        for (const QSize& size : sizes) {
            // A new decoder each time, so nothing is left over from the size before.
            VideoDecoder dec;
            dec.setOutputSize(size);
            QList<DecodedVideo> out;
            for (const auto& t : rec.tags)
                QVERIFY(dec.decodeFlv(t.body, t.timestamp, out));
            QVERIFY(!out.isEmpty());
            const DecodedVideo& f = out.last();
            QCOMPARE(f.size, QSize(320, 240));
            QCOMPARE(f.image.size(), size.isEmpty() ? QSize(320, 240) : size);
            // Only a scaled picture keeps its decoded planes.
            QCOMPARE(bool(f.source), !size.isEmpty() && size != QSize(320, 240));
            // Without kept planes the image is already full size and can be used as it is.
            const QImage full = f.source ? FrameConverter().convert(f.source.get()) : f.image;
            QCOMPARE(full.size(), QSize(320, 240));
            // The same picture at both sizes: the centre's colour agrees.
            const QRgb a = full.pixel(160, 120);
            const QRgb b = f.image.pixel(f.image.width() / 2, f.image.height() / 2);
            // Scaling blends neighbouring pixels, hence the wide tolerance of 40.
            QVERIFY2(mediatest::near(a, b, 40), qPrintable(mediatest::colorText(a) + " / " + mediatest::colorText(b)));
        }
    }

    // A source converts to its views' size only while they agree on one.
    void viewSizes()
    {
        VideoFrameSource source;
        // Only the addresses matter: each stands for one view.
        int a = 0;
        int b = 0;
        QCOMPARE(source.wantedSize(), QSize());
        source.setViewSize(&a, QSize(365, 274));
        QCOMPARE(source.wantedSize(), QSize(365, 274));
        source.setViewSize(&b, QSize(365, 274));
        QCOMPARE(source.wantedSize(), QSize(365, 274));
        // A second call for the same view replaces its size, so the two now disagree and no common
        // size is left.
        source.setViewSize(&b, QSize(915, 720));
        QCOMPARE(source.wantedSize(), QSize());
        // An empty size takes the view out, and the remaining one decides alone.
        source.setViewSize(&a, {});
        QCOMPARE(source.wantedSize(), QSize(915, 720));
        // One past the largest allowed side is refused even with a single view.
        source.setViewSize(&b, QSize(kMaxFrameSide + 1, 720));
        QCOMPARE(source.wantedSize(), QSize());
    }

    void bandwidthBudget()
    {
        auto run = [](int budget) {
            StreamEncoder enc;
            VideoEncoderSettings s;
            s.width = 320;
            s.height = 240;
            s.bandwidth = budget;
            s.keyframeInterval = 48;
            enc.setVideoSettings(s);
            enc.start();
            // Random pixels hardly compress and have nothing in common from one picture to the
            // next, so the budget and not the content limits the output.
            QImage noise(320, 240, QImage::Format_RGB32);
            for (int i = 0; i < 30; ++i) {
                // Four-byte pixels leave no padding at the row ends, so the picture can be filled
                // as one run of 320 * 240 words. bits() first detaches from any copy that still
                // shares the pixels.
                auto* p = reinterpret_cast<quint32*>(noise.bits());
                for (int k = 0; k < 320 * 240; ++k)
                    p[k] = QRandomGenerator::global()->generate() | 0xff000000;
                const qint64 before = enc.videoFrames();
                enc.encodeVideo(noise, i * 66);
                // The QTRY macros leave with a plain return, which does not fit a lambda that
                // returns a number.
                if (!QTest::qWaitFor([&] { return enc.videoFrames() > before; }, 5000))
                    return qint64(-1);
            }
            return enc.bytesSent();
        };
        // The budgets are twenty times apart, yet only a factor of two is asked for. Thirty
        // pictures 66 ms apart last about 2 s, so the low budget allows 30000 bytes, and the limit
        // of 60000 leaves the same again for the keyframe.
        const qint64 low = run(15000);
        const qint64 high = run(300000);
        QVERIFY2(low * 2 < high, qPrintable(QStringLiteral("%1 vs %2 bytes").arg(low).arg(high)));
        // Two seconds within the budget, with room for the first keyframe.
        QVERIFY2(low < 15000 * 2 * 2, qPrintable(QString::number(low)));
    }
};

QTEST_MAIN(TestMediaEncode)
#include "test_media_encode.moc"
