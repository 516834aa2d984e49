/*
 * Cuts an FLV file into tags and replays them on a publishing stream at the pace of their own
 * timestamps. readFlv loads the whole file and returns the list; a Pacer takes it over, and after
 * start() its timer sends what has come due. That needs a running event loop, so a test starts the
 * Pacer and then waits on done.
 */
#pragma once

// A tiny FLV reader for the tests, and a paced sender of the tags on a stream.
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QPointer>
#include <QTimer>

#include "platform/amf/amf.h"
#include "platform/rtmp/connection.h"

struct FlvTag
{
    quint8 type = 0;
    quint32 timestamp = 0;
    QByteArray body;
};

inline QList<FlvTag> readFlv(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray d = f.readAll();
    if (d.size() < 13 || !d.startsWith("FLV"))
        return {};
    QList<FlvTag> tags;
    // The 9-byte file header and the 4-byte size field after it come before the first tag.
    qsizetype pos = 13;
    auto u = [&](qsizetype i) { return quint32(quint8(d[i])); };
    while (pos + 11 <= d.size()) {
        FlvTag t;
        t.type = quint8(d[pos]);
        const quint32 size = (u(pos + 1) << 16) | (u(pos + 2) << 8) | u(pos + 3);
        // The fourth timestamp byte is the highest: 00 10 00 01 reads as 0x01001000.
        t.timestamp = (u(pos + 7) << 24) | (u(pos + 4) << 16) | (u(pos + 5) << 8) | u(pos + 6);
        // A tag cut off by the end of the file is dropped, and the tags before it are kept.
        if (pos + 11 + size + 4 > quint32(d.size()))
            break;
        t.body = d.mid(pos + 11, size);
        tags.append(t);
        pos += 11 + size + 4;
    }
    return tags;
}

// Sends tags in real time (a little ahead), metadata as "@setDataFrame".
class Pacer : public QObject
{
public:
    bool done = false;
    int sentVideo = 0;
    Pacer(rtmp::Stream* s, QList<FlvTag> tags)
        : m_stream(s)
        , m_tags(std::move(tags))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    }
    void start()
    {
        m_clock.start();
        m_timer.start(10);
        tick();
    }

private:
    void tick()
    {
        // A tag stamped 1000 ms goes out once the clock reads 800.
        while (m_next < m_tags.size() && m_tags[m_next].timestamp <= quint32(m_clock.elapsed() + 200)) {
            const FlvTag& t = m_tags[m_next++];
            if (!m_stream)
                break;
            if (t.type == 8) {
                m_stream->sendAudio(t.timestamp, t.body);
            } else if (t.type == 9) {
                m_stream->sendVideo(t.timestamp, t.body);
                ++sentVideo;
            } else if (t.type == 18) {
                const QVariantList v = amf::decodeAll(t.body, amf::Version::Amf0);
                if (v.value(0).toString() == "onMetaData")
                    m_stream->send("@setDataFrame", {"onMetaData", v.value(1)});
            }
        }
        // done means the last tag was handed to the stream, not that the peer has it.
        if (m_next >= m_tags.size()) {
            m_timer.stop();
            done = true;
        }
    }
    QPointer<rtmp::Stream> m_stream;
    QList<FlvTag> m_tags;
    qsizetype m_next = 0;
    QTimer m_timer;
    QElapsedTimer m_clock;
};
