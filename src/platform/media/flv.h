#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace media {

// One FLV tag: the body is exactly what an RTMP audio or video message carries.
struct FlvTag
{
    enum Type : quint8 { Audio = 8, Video = 9, Script = 18 };
    quint8 type = Audio;
    quint32 timestamp = 0; // milliseconds
    QByteArray body;
};

// Reads an FLV file held in memory, tag by tag.
class FlvReader
{
public:
    explicit FlvReader(QByteArray data);
    bool isValid() const { return m_error.isEmpty(); }
    QString errorString() const { return m_error; }
    bool hasAudio() const { return m_flags & 4; }
    bool hasVideo() const { return m_flags & 1; }
    // The next tag, or none at the end or on a damaged file (then errorString says why).
    std::optional<FlvTag> next();

    static QList<FlvTag> readFile(const QString& path, QString* error = nullptr);

private:
    QByteArray m_data;
    qsizetype m_pos = 0;
    quint8 m_flags = 0;
    QString m_error;
};

// Writes FLV files: a header, then tags.
class FlvWriter
{
public:
    static QByteArray header(bool audio, bool video);
    static QByteArray tag(const FlvTag& tag);
    static bool writeFile(const QString& path, const QList<FlvTag>& tags, QString* error = nullptr);
};

// Flags of the first body byte.
namespace flv {
enum VideoCodec { SorensonH263 = 2, ScreenVideo = 3, VP6 = 4, VP6Alpha = 5, ScreenVideo2 = 6, AVC = 7 };
enum FrameType { KeyFrame = 1, InterFrame = 2, DisposableFrame = 3, GeneratedKeyFrame = 4, CommandFrame = 5 };
enum AudioCodec {
    PcmPlatform = 0,
    Adpcm = 1,
    Mp3 = 2,
    PcmLE = 3,
    Nellymoser16k = 4,
    Nellymoser8k = 5,
    Nellymoser = 6,
    G711A = 7,
    G711Mu = 8,
    Aac = 10,
    Speex = 11,
    Mp38k = 14
};
inline int videoCodec(const QByteArray& body) { return body.isEmpty() ? -1 : quint8(body[0]) & 0x0f; }
inline int frameType(const QByteArray& body) { return body.isEmpty() ? -1 : quint8(body[0]) >> 4; }
inline int audioCodec(const QByteArray& body) { return body.isEmpty() ? -1 : quint8(body[0]) >> 4; }
// AVC and AAC sequence headers carry decoder configuration, not media.
bool isSequenceHeader(const FlvTag& tag);
bool isKeyFrame(const FlvTag& tag);
} // namespace flv

} // namespace media
