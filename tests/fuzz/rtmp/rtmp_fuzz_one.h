#pragma once

// One fuzz input through the chunk parser and the AMF framing of what it yields, in pieces
// whose sizes come from the input so that partial reads are exercised too.

#include <cstddef>
#include <cstdint>

#include "platform/rtmp/chunkstream.h"
#include "platform/rtmp/handshake.h"
#include "platform/rtmp/session.h"

inline int rtmpFuzzOne(const uint8_t* data, size_t size)
{
    using namespace rtmp;
    if (size == 0)
        return 0;
    ChunkLimits limits;
    limits.maxMessageSize = 1 << 20;
    limits.maxPendingBytes = 4 << 20;
    limits.maxChunkStreams = 64;
    ChunkParser parser(limits);
    amf::Limits amfLimits;
    amfLimits.maxBytes = 1 << 20;
    amfLimits.maxElements = 1 << 14;
    const size_t step = 1 + data[0] % 97;
    QList<Message> out;
    for (size_t pos = 1; pos < size; pos += step) {
        const size_t n = pos + step > size ? size - pos : step;
        const bool ok = parser.feed(QByteArrayView(reinterpret_cast<const char*>(data + pos), qsizetype(n)), out);
        for (const Message& m : out) {
            QString name, error;
            double tid = 0;
            QVariant object;
            QVariantList args;
            if (m.type == CommandAmf0 || m.type == CommandAmf3)
                Session::decodeCommand(m, amfLimits, &name, &tid, &object, &args, &error);
            else if (m.type == DataAmf0 || m.type == DataAmf3)
                Session::decodeData(m, amfLimits, &name, &args, &error);
        }
        out.clear();
        if (!ok)
            break;
    }
    // The same bytes as a client's handshake.
    handshake::Server hs;
    QByteArray in(reinterpret_cast<const char*>(data), qsizetype(size)), reply;
    hs.feed(in, reply);
    return 0;
}
