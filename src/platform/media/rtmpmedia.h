#pragma once

#include <QObject>

namespace rtmp {
class Stream;
}

namespace media {

class StreamPlayer;
class StreamEncoder;

// Ties an RTMP stream to the media layer: a played stream's audio and video messages into a
// player, or an encoder's tags and metadata onto a publishing stream. The link is a child of
// the stream and ends with it; deleting it unbinds. A player bound to a stream that plays
// already gets the stream's last decoder configuration (AVC, AAC sequence headers) first.
class RtmpMediaLink : public QObject
{
    Q_OBJECT
public:
    static RtmpMediaLink* bindPlayer(rtmp::Stream* stream, StreamPlayer* player);
    static RtmpMediaLink* bindPublisher(rtmp::Stream* stream, StreamEncoder* encoder);

private:
    explicit RtmpMediaLink(rtmp::Stream* stream);
};

} // namespace media
