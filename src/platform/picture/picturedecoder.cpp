/*
 * Checks a picture's bytes before a decoder sees them, then decodes on the caller's thread or on a
 * small pool. decode() is the core: inspect() reads the structure, the limits are tested against
 * it, and QImageReader runs only if those tests pass. decodeAsync() runs the same decode() on a
 * pool thread and posts the image to one hub object, on whose thread the callback runs;
 * waitForDecodes() drains the pool and then the hub's queue.
 */
#include "platform/picture/picturedecoder.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QPointer>
#include <QThreadPool>

#include <cstring>

namespace picture {

namespace {

constexpr int DECODE_THREADS = 2;
constexpr int DECODE_THREAD_EXPIRY_MS = 30000;

quint16 be16(const uchar* p) { return quint16((p[0] << 8) | p[1]); }
quint32 be32(const uchar* p) { return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3]; }

// C4, C8 and CC lie in this range but are the Huffman tables, a reserved code and the arithmetic
// conditioning, not frame headers.
bool isSof(uchar m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

// Walks the segments of a JPEG: the frame header for the size and kind, and every scan,
// skipping the entropy-coded data between markers.
Header inspectJpeg(const uchar* b, qsizetype n, int maxScans)
{
    Header h;
    h.format = Format::Jpeg;
    bool sof = false;
    bool supported = false;
    // Starts after the two SOI bytes. In this loop a break lets what was read so far count, while
    // a return leaves valid false.
    qsizetype i = 2;
    while (i < n) {
        if (b[i] != 0xFF)
            return h; // garbage where a marker must be
        while (i < n && b[i] == 0xFF)
            ++i;
        if (i >= n)
            break;
        const uchar m = b[i++];
        if (m == 0xD9)
            break;
        // Restart markers and TEM carry no length field, so there is no segment to skip.
        if ((m >= 0xD0 && m <= 0xD7) || m == 0x01)
            continue;
        if (n - i < 2)
            break;
        // The length includes its own two bytes, so less than 2 is impossible, and adding it to i
        // lands just past the segment.
        const quint16 len = be16(b + i);
        if (len < 2)
            return h;
        if (n - i < len)
            break; // cut short: what was read so far counts
        if (isSof(m)) {
            // Eight bytes hold the length, precision, both sides and component count: 2 + 1 + 4 +
            // 1.
            if (sof || len < 8)
                return h; // a second frame header is no picture libjpeg reads
            sof = true;
            h.size = QSize(be16(b + i + 5), be16(b + i + 3)); // the lines (Y) come before the samples (X)
            h.progressive = m == 0xC2 || m == 0xC6 || m == 0xCA || m == 0xCE;
            supported = m == 0xC0 || m == 0xC1 || m == 0xC2;
        }
        i += len;
        if (m != 0xDA)
            continue;
        if (!sof)
            return h; // a scan before its frame
        // Stops one past the limit, which is how decode() notices the excess: with a limit of 3,
        // the fourth scan leaves 4 > 3.
        if (++h.scans > maxScans)
            break;
        while (i < n) {
            if (b[i] != 0xFF) {
                ++i;
                continue;
            }
            if (i + 1 >= n) {
                i = n;
                break;
            }
            const uchar next = b[i + 1];
            // FF 00 is a data byte FF with its stuffing, and FF D0 to FF D7 are restarts within
            // the scan, so neither ends it.
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
                i += 2;
                continue;
            }
            if (next == 0xFF) {
                ++i;
                continue;
            }
            break; // the next marker
        }
    }
    h.valid = sof && supported && h.scans > 0 && !h.size.isEmpty();
    return h;
}

Header inspectPng(const uchar* b, qsizetype n)
{
    Header h;
    h.format = Format::Png;
    // The signature takes 8 bytes, length and type 8, the IHDR data 13: 29 at least. Width then
    // sits at offset 16 and height at 20.
    if (n < 8 + 8 + 13 || be32(b + 8) != 13 || memcmp(b + 12, "IHDR", 4) != 0)
        return h;
    const quint32 w = be32(b + 16);
    const quint32 ht = be32(b + 20);
    if (w == 0 || ht == 0 || w > 0x7fffffffu || ht > 0x7fffffffu)
        return h;
    h.size = QSize(int(w), int(ht));
    h.valid = true;
    return h;
}

bool fits(const QSize& s, const Limits& l)
{
    // The product is taken in 64 bits, since 65536 times 65536 would overflow an int.
    return s.width() > 0 && s.height() > 0 && s.width() <= l.maxSide && s.height() <= l.maxSide
           && qint64(s.width()) * qint64(s.height()) <= l.maxPixels;
}

QThreadPool* pool()
{
    static QThreadPool* p = [] {
        auto* tp = new QThreadPool;
        tp->setMaxThreadCount(DECODE_THREADS);
        tp->setExpiryTimeout(DECODE_THREAD_EXPIRY_MS);
        return tp;
    }();
    return p;
}

// Lives on the thread that first asked for a decode (the event thread); results are posted
// to it so that a context destroyed meanwhile is checked where it lives.
QObject* hub()
{
    static QObject* h = new QObject;
    return h;
}

} // namespace

Limits Limits::picture() { return {16 * 1024 * 1024, 4096, 4096LL * 4096, 16, false, true}; }
Limits Limits::preview() { return {512 * 1024, 2048, 2048LL * 2048, 16, false, true}; }
Limits Limits::slide() { return {2 << 20, 1000, 1000LL * 1000, 3, true, false}; }

Header inspect(QByteArrayView bytes, int maxScans)
{
    const auto* b = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype n = bytes.size();
    if (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF)
        return inspectJpeg(b, n, maxScans);
    static const uchar pngSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (n >= 8 && memcmp(b, pngSig, 8) == 0)
        return inspectPng(b, n);
    return {};
}

QImage decode(const QByteArray& bytes, const Limits& limits, Verdict* verdict)
{
    Verdict v = Verdict::Ok;
    QImage out;
    const Header h = bytes.isEmpty() ? Header{} : inspect(bytes, limits.maxScans);
    // The first test that applies gives the verdict. Format comes before validity, because bytes
    // of an unknown format have no valid header either.
    if (bytes.isEmpty())
        v = Verdict::Empty;
    else if (bytes.size() > limits.maxBytes)
        v = Verdict::TooManyBytes;
    else if (h.format == Format::None || (h.format == Format::Png && !limits.allowPng))
        v = Verdict::NotJpegOrPng;
    else if (!h.valid)
        v = Verdict::Malformed;
    else if (h.progressive && limits.baselineOnly)
        v = Verdict::Progressive;
    else if (h.scans > limits.maxScans)
        v = Verdict::TooManyScans;
    else if (!fits(h.size, limits))
        v = Verdict::TooLarge;
    if (v == Verdict::Ok) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, h.format == Format::Jpeg ? QByteArrayLiteral("jpeg") : QByteArrayLiteral("png"));
        reader.setAutoDetectImageFormat(false);
        if (!reader.read(&out) || out.isNull())
            v = Verdict::Undecodable;
        else if (!fits(out.size(), limits))
            v = Verdict::TooLarge;
        if (v != Verdict::Ok)
            out = QImage();
    }
    if (verdict)
        *verdict = v;
    return out;
}

void decodeAsync(const QByteArray& bytes, const Limits& limits, QObject* context, std::function<void(const QImage&)> done)
{
    if (!context || !done)
        return;
    // Called here and not inside the task, so that the hub is not created on a pool thread.
    QObject* target = hub();
    QPointer<QObject> guard(context);
    pool()->start([bytes, limits, guard, target, done = std::move(done)]() mutable {
        const QImage img = decode(bytes, limits);
        QMetaObject::invokeMethod(
            target,
            [guard, img, done = std::move(done)] {
            if (guard)
                done(img);
            },
            Qt::QueuedConnection);
    });
}

void waitForDecodes()
{
    // The order matters: once the pool is idle every result has been posted, and
    // sendPostedEvents() then delivers them. Qt requires that call to be made on the hub's thread.
    pool()->waitForDone();
    QCoreApplication::sendPostedEvents(hub());
}

} // namespace picture
