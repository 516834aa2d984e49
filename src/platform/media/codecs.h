#pragma once

// FFmpeg decoding and conversion shared by the players. Not thread-safe: each object is used
// by one worker thread at a time.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

struct SwsContext;
struct SwrContext;

namespace media {

constexpr int kMaxFrameSide = 4096; // larger pictures from outside are refused
constexpr int kMixRate = 44100;
constexpr int kMixChannels = 2;

QString avErrorText(int err);
// Silences FFmpeg's console log (ZT_MEDIA_FFMPEG_LOG=1 keeps it).
void quietFfmpegLog();

struct DecodedVideo
{
    // For display: at the size the views draw it at when they asked for one, else its own.
    QImage image;
    qint64 pts = 0; // ms
    // The decoded picture itself when image is scaled, for a full-size copy on demand.
    std::shared_ptr<const AVFrame> source;
    QSize size; // the picture's own size
};

struct DecodedAudio
{
    std::vector<float> samples; // interleaved stereo at kMixRate
    qint64 pts = 0; // ms of the first sample
};

// Any sample layout and rate in, one fixed layout and rate out.
class Resampler
{
public:
    Resampler(int outRate, int outChannels, AVSampleFormat outFormat);
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;
    // Converts; appends to out (bytes of outFormat, interleaved). False when swr refuses.
    bool convert(const uint8_t* const* in, int samples, int inRate, const AVChannelLayout& inLayout,
                 AVSampleFormat inFormat, QByteArray& out);
    bool convert(const AVFrame* frame, QByteArray& out);
    int outRate() const { return m_outRate; }
    int outChannels() const { return m_outChannels; }

private:
    SwrContext* m_swr = nullptr;
    int m_outRate;
    int m_outChannels;
    AVSampleFormat m_outFormat;
    int m_inRate = 0;
    AVChannelLayout m_inLayout{};
    AVSampleFormat m_inFormat = AV_SAMPLE_FMT_NONE;
};

// Turns decoded pictures into QImages (RGB32, or ARGB32 where the source has alpha), at their
// own size or scaled to another in the same pass.
class FrameConverter
{
public:
    FrameConverter() = default;
    FrameConverter(const FrameConverter&) = delete;
    FrameConverter& operator=(const FrameConverter&) = delete;
    ~FrameConverter();
    QImage convert(const AVFrame* frame, QSize to = {});

private:
    static constexpr size_t kPoolSize = 8;
    QImage picture(int w, int h, QImage::Format format);

    SwsContext* m_sws = nullptr;
    std::vector<QImage> m_pool;
    // Scaling 4:2:0 pictures: first the planes, then the colour conversion at the new size,
    // which swscale does in far less time than both in one pass.
    SwsContext* m_planeScale = nullptr;
    AVFrame* m_planes = nullptr;
};

// What the video and audio decoders share: the FFmpeg context, frame and packet, the time base
// of the packets, the last configuration and the last error.
class DecoderCore
{
public:
    DecoderCore(const DecoderCore&) = delete;
    DecoderCore& operator=(const DecoderCore&) = delete;

    bool isOpen() const { return m_ctx; }
    QString errorString() const { return m_error; }
    QString codecName() const;

protected:
    DecoderCore();
    ~DecoderCore();
    void close();

    AVCodecContext* m_ctx = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    AVRational m_timeBase{1, 1000};
    QByteArray m_extradata;
    QString m_error;
};

class VideoDecoder : public DecoderCore
{
public:

    void setThreads(int n) { m_threads = n; }
    // One FLV video tag body with its timestamp. Opens the decoder on the first tag, and again
    // on a codec change or a new AVC sequence header. False on a damaged tag (see errorString).
    bool decodeFlv(const QByteArray& body, qint64 timestampMs, QList<DecodedVideo>& out);
    // A demuxed stream: parameters once, then packets in the stream's time base.
    bool open(const AVCodecParameters* par, AVRational timeBase);
    bool decodePacket(const AVPacket* packet, QList<DecodedVideo>& out);
    void flush(QList<DecodedVideo>& out);
    // Decode without conversion (benchmarks separate the two costs).
    void setConvert(bool on) { m_convertOn = on; }
    // Converts pictures straight to this size (empty: their own size).
    void setOutputSize(QSize size) { m_outputSize = size; }

private:
    bool openCodec(AVCodecID id, const QByteArray& extradata, const AVCodecParameters* par);
    bool send(const AVPacket* packet, QList<DecodedVideo>& out);

    FrameConverter m_convert;
    int m_flvCodec = -1;
    int m_threads = 1;
    bool m_convertOn = true;
    QSize m_outputSize;
};

class AudioDecoder : public DecoderCore
{
public:
    bool decodeFlv(const QByteArray& body, qint64 timestampMs, QList<DecodedAudio>& out);
    bool open(const AVCodecParameters* par, AVRational timeBase);
    bool decodePacket(const AVPacket* packet, QList<DecodedAudio>& out);

private:
    bool openCodec(AVCodecID id, int rate, int channels, AVSampleFormat hint, const QByteArray& extradata,
                   const AVCodecParameters* par);
    bool send(const AVPacket* packet, QList<DecodedAudio>& out);

    Resampler m_resampler{kMixRate, kMixChannels, AV_SAMPLE_FMT_FLT};
    int m_flvFlags = -1;
};

} // namespace media
