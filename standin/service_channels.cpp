// The content host's channels: one TV channel as an endless live HLS stream of three variants,
// a radio station as an MP3 stream, and the channels' pictures. The media are made by ffmpeg
// in the build (make-channel-media.sh); the live channel loops them, shifting the timestamps
// of each pass so that the stream never goes back in time.

#include "standin/httpserver.h"
#include "standin/standin.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <memory>

namespace standin {

namespace {

// The playlist writes this length out as "2" and "2.000", and the timestamp shift is computed from
// it, so all of them have to change together with the media.
constexpr int kSegmentMs = 2000;
constexpr int kWindow = 5; // segments listed in a live playlist
constexpr int kRadioPasses = 10; // the station's minute, ten times over
constexpr qint64 kTicks = 90; // MPEG-TS clock ticks per ms
// Timestamps have 33 bits; at 90 ticks per ms they wrap after about 26.5 hours.
constexpr quint64 kWrap = 1ULL << 33;

struct Variant
{
    int height;
    int width;
    int bandwidth;
};
// Each height is also a directory name ("v180") and is spelled out in the route patterns below, so
// a new variant needs both.
constexpr Variant kVariants[] = {{180, 320, 364000}, {360, 640, 764000}, {720, 1280, 1564000}};

// Joins the 33 bits from groups of 3, 8, 7, 8 and 7, dropping the marker bit at the end of the
// first, third and fifth byte.
quint64 readPts(const uchar* p)
{
    return (quint64(p[0] >> 1) & 0x07) << 30 | quint64(p[1]) << 22 | (quint64(p[2] >> 1) & 0x7f) << 15
           | quint64(p[3]) << 7 | quint64(p[4] >> 1);
}

// The inverse of readPts(). The high four bits of the first byte are kept, since they tell a lone
// PTS from a PTS with DTS. For 180000 (2 s) the last three bytes become 0x0B, 0x7E and 0x41, which
// read back as 5 * 32768 + 126 * 128 + 32 = 180000.
void writePts(uchar* p, quint64 v)
{
    p[0] = uchar((p[0] & 0xF0) | ((v >> 29) & 0x0E) | 1);
    p[1] = uchar(v >> 22);
    p[2] = uchar(((v >> 14) & 0xFE) | 1);
    p[3] = uchar(v >> 7);
    p[4] = uchar(((v << 1) & 0xFE) | 1);
}

} // namespace

// Moves every PTS, DTS and PCR of a transport stream by `ticks` (90 kHz), modulo 2^33.
QByteArray shiftTransportStream(QByteArray ts, qint64 ticks)
{
    // A negative shift works too: 2^33 divides 2^64, so the unsigned conversion keeps the right
    // remainder.
    const quint64 shift = quint64(ticks) % kWrap;
    // data() detaches this copy from the caller's array, so a cached segment keeps its original
    // times.
    uchar* d = reinterpret_cast<uchar*>(ts.data());
    for (qsizetype at = 0; at + 188 <= ts.size(); at += 188) {
        uchar* pkt = d + at;
        if (pkt[0] != 0x47)
            continue;
        const bool start = pkt[1] & 0x40;
        // Bit 1 says that an adaptation field is present, bit 0 that a payload is.
        const int afc = (pkt[3] >> 4) & 3;
        int payload = 4;
        if (afc & 2) {
            const int len = pkt[4];
            // The PCR needs seven bytes of the field: one of flags and six of its own.
            if (len > 0 && (pkt[5] & 0x10) && len >= 7) {
                uchar* pcr = pkt + 6;
                quint64 base = quint64(pcr[0]) << 25 | quint64(pcr[1]) << 17 | quint64(pcr[2]) << 9
                               | quint64(pcr[3]) << 1 | quint64(pcr[4] >> 7);
                const int ext = (pcr[4] & 1) << 8 | pcr[5];
                base = (base + shift) % kWrap;
                pcr[0] = uchar(base >> 25);
                pcr[1] = uchar(base >> 17);
                pcr[2] = uchar(base >> 9);
                pcr[3] = uchar(base >> 1);
                // The low base bit, six reserved bits set to one and the top bit of the extension
                // share this byte. The extension counts 27 MHz cycles below one tick, so a shift
                // by whole ticks leaves it as it was.
                pcr[4] = uchar(((base & 1) << 7) | 0x7E | (ext >> 8));
                pcr[5] = uchar(ext);
            }
            payload = 5 + len;
        }
        // Timestamps stand only where a PES packet starts. The 19 bytes are its 9-byte fixed
        // header plus 5 each for PTS and DTS, so the accesses below stay inside the packet.
        if (!(afc & 1) || !start || payload + 19 > 188)
            continue;
        uchar* pes = pkt + payload;
        const int stream = pes[3];
        // Audio, video and private stream 1; other ids, such as padding, need not have the header
        // fields read below.
        const bool media = (stream >= 0xC0 && stream <= 0xEF) || stream == 0xBD;
        if (pes[0] != 0 || pes[1] != 0 || pes[2] != 1 || !media)
            continue;
        // 2 means a PTS alone, 3 a PTS followed by a DTS.
        const int flags = (pes[7] >> 6) & 3;
        if (flags & 2)
            writePts(pes + 9, (readPts(pes + 9) + shift) % kWrap);
        if (flags == 3)
            writePts(pes + 14, (readPts(pes + 14) + shift) % kWrap);
    }
    return ts;
}

namespace {

// A channel's or station's picture: its colour by id, a screen or a speaker drawn on it.
QByteArray drawChannelPicture(bool radio, int id)
{
    QImage img(240, 150, QImage::Format_RGB32);
    // 47 shares no factor with 360, so hues repeat only after 360 ids. Id 3 gives 341 for
    // television and 161 for radio.
    const QColor base = QColor::fromHsv((id * 47 + (radio ? 20 : 200)) % 360, 150, 190);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 150);
    g.setColorAt(0, base.lighter(125));
    g.setColorAt(1, base.darker(160));
    p.fillRect(img.rect(), g);
    p.setPen(QPen(QColor(255, 255, 255, 220), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    if (radio) {
        p.drawRoundedRect(QRectF(60, 55, 120, 70), 10, 10);
        p.drawLine(QPointF(90, 55), QPointF(150, 25));
        p.drawEllipse(QRectF(78, 70, 40, 40));
        p.drawLine(QPointF(135, 80), QPointF(162, 80));
        p.drawLine(QPointF(135, 100), QPointF(162, 100));
    } else {
        p.drawRoundedRect(QRectF(55, 40, 130, 80), 10, 10);
        p.drawLine(QPointF(100, 18), QPointF(120, 38));
        p.drawLine(QPointF(140, 18), QPointF(120, 38));
        p.drawLine(QPointF(95, 135), QPointF(145, 135));
    }
    // Bars of the channel's id, so the pictures differ at a glance.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 170));
    // Shows the low six bits: id 5 draws bars 0 and 2, at x = 12 and 28.
    for (int b = 0; b < 6; ++b)
        if (id & (1 << b))
            p.drawRect(QRectF(12 + b * 8, 12, 5, 14));
    p.end();
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    // If JPEG encoding fails the picture is written as PNG, after emptying and rewinding the
    // buffer so that no partial output precedes it.
    if (!img.save(&buf, "JPG", 85)) {
        out.clear();
        buf.seek(0);
        img.save(&buf, "PNG");
    }
    return out;
}

struct ChannelMedia
{
    QString root;
    QElapsedTimer clock; // channel time starts with the stand-in
    QHash<QString, QByteArray> files;
    QHash<QString, QByteArray> pictures;
    QByteArray station;
    int segments = 0;

    // Reads a file on first use and keeps it for good. Failures are not remembered, so a missing
    // file is tried again at the next request. The pointer leads into the hash and should be used
    // before another file is loaded.
    const QByteArray* file(const QString& rel)
    {
        auto it = files.find(rel);
        if (it == files.end()) {
            QFile f(QDir(root).filePath(rel));
            if (!f.open(QIODevice::ReadOnly))
                return nullptr;
            it = files.insert(rel, f.readAll());
        }
        return &*it;
    }
};

// The height fills %3 in both places, the resolution and the path of the variant's playlist.
QByteArray masterPlaylist()
{
    QByteArray m = "#EXTM3U\n#EXT-X-VERSION:3\n";
    for (const Variant& v : kVariants)
        m += QStringLiteral("#EXT-X-STREAM-INF:BANDWIDTH=%1,RESOLUTION=%2x%3,CODECS=\"avc1.4d401f,mp4a.40.2\"\nv%3/live.m3u8\n")
                 .arg(v.bandwidth)
                 .arg(v.width)
                 .arg(v.height)
                 .toUtf8();
    return m;
}

// The window moves on by one segment every 2 seconds: at 7000 ms, 7000 / 2000 = 3, so segments 3
// to 7 are listed. At 0 ms it starts with 0 to 4. No end tag is written, which keeps players
// reloading the list.
QByteArray livePlaylist(qint64 elapsedMs)
{
    const qint64 newest = elapsedMs / kSegmentMs + kWindow - 1;
    const qint64 first = newest - kWindow + 1;
    QByteArray m = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n";
    m += "#EXT-X-MEDIA-SEQUENCE:" + QByteArray::number(first) + "\n";
    for (qint64 k = first; k <= newest; ++k)
        m += "#EXTINF:2.000,\nseg_" + QByteArray::number(k) + ".ts\n";
    return m;
}

} // namespace

// The handlers share one ChannelMedia, which lives as long as they do.
void registerChannelService(HttpServer& http, Standin& s)
{
    auto media = std::make_shared<ChannelMedia>();
    media->root = s.options().channelMediaRoot;
    media->clock.start();
    // Counts once, at registration, and stops at the first gap. Only v180 is looked at, so the
    // other variants need the same number of segments.
    for (int i = 0; QFile::exists(QDir(media->root).filePath(QStringLiteral("tv/v180/seg%1.ts").arg(i))); ++i)
        media->segments = i + 1;

    http.route("/content/tv/", [media](const HttpRequest& r) {
        static const QRegularExpression live("^v(180|360|720)/live\\.m3u8\\z");
        static const QRegularExpression segment("^v(180|360|720)/seg_([0-9]{1,12})\\.ts\\z");
        if (media->segments == 0)
            return HttpReply::error(404, "no channel media");
        if (r.rest == QLatin1String("channel.m3u8"))
            return HttpReply::text(masterPlaylist(), "application/vnd.apple.mpegurl");
        if (live.match(r.rest).hasMatch())
            return HttpReply::text(livePlaylist(media->clock.elapsed()), "application/vnd.apple.mpegurl");
        const auto m = segment.match(r.rest);
        if (!m.hasMatch())
            return HttpReply::error(404, "not found");
        const qint64 k = m.captured(2).toLongLong();
        // Live numbers grow without end and are mapped onto the files on disk by the remainder;
        // the zero count was ruled out above.
        const QByteArray* f = media->file(QStringLiteral("tv/v%1/seg%2.ts").arg(m.captured(1)).arg(k % media->segments));
        if (!f)
            return HttpReply::error(404, "not found");
        const qint64 pass = k / media->segments;
        // With 30 segments, number 65 is file 5 of pass 2 and moves by 2 * 30 * 2000 * 90 =
        // 10800000 ticks, or 120 s. Twelve digits at most keep the product well within 64 bits.
        return HttpReply::text(shiftTransportStream(*f, pass * media->segments * kSegmentMs * kTicks), "video/mp2t");
    });
    http.route("/content/radio/station.mp3", [media](const HttpRequest&) {
        if (media->station.isEmpty()) {
            const QByteArray* f = media->file(QStringLiteral("radio/station.mp3"));
            if (!f)
                return HttpReply::error(404, "no station media");
            // Built at the first request and kept, so later ones skip the copying.
            media->station = f->repeated(kRadioPasses);
        }
        return HttpReply::text(media->station, "audio/mpeg");
    });
    http.route("/content/kite7/img/", [media](const HttpRequest& r) {
        static const QRegularExpression picture("^(tv|radio)/([0-9]{1,4})\\.jpg\\z");
        const auto m = picture.match(r.rest);
        if (!m.hasMatch())
            return HttpReply::error(404, "not found");
        // The pattern allows at most four digits, which bounds how many pictures can pile up here.
        auto it = media->pictures.find(r.rest);
        if (it == media->pictures.end())
            it = media->pictures.insert(r.rest, drawChannelPicture(m.captured(1) == "radio", m.captured(2).toInt()));
        return HttpReply::text(*it, "image/jpeg");
    });
}

} // namespace standin
