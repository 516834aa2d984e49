/*
 * Decodes compressed audio and video through FFmpeg into QImages and float samples with times in
 * milliseconds. A decoder is opened either from stream parameters, for decodePacket, or by
 * decodeFlv itself, which reads the codec from each tag and reopens when it changes. Both ways end
 * in send, which passes one packet in, takes out the frames that are ready and runs them through
 * FrameConverter or Resampler. The codec context, one reused frame, one reused packet and the last
 * error are kept between calls, so a decoder serves one thread at a time.
 */
#include "platform/media/codecs.h"

#include "platform/media/flv.h"

#include <algorithm>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace media {

// The static initialiser runs once per process, even when several threads create decoders
// together. It is enough that the variable exists: a value of 0 turns the log on too.
void quietFfmpegLog()
{
    // FFmpeg's own console log is no part of the client; failures come back as error texts.
    static const bool once = [] {
        av_log_set_level(qEnvironmentVariableIsSet("ZT_MEDIA_FFMPEG_LOG") ? AV_LOG_INFO : AV_LOG_QUIET);
        return true;
    }();
    (void)once;
}

QString avErrorText(int err)
{
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(err, buf, sizeof buf);
    return QString::fromUtf8(buf);
}

// ---------------------------------------------------------------- Resampler

Resampler::Resampler(int outRate, int outChannels, AVSampleFormat outFormat)
    : m_outRate(outRate)
    , m_outChannels(outChannels)
    , m_outFormat(outFormat)
{}

Resampler::~Resampler()
{
    swr_free(&m_swr);
    av_channel_layout_uninit(&m_inLayout);
}

// Appends to out and leaves what was there untouched, also when it fails. The context lives on
// between calls, because swr may hold back samples of one block and give them out with the next.
bool Resampler::convert(const uint8_t* const* in, int samples, int inRate, const AVChannelLayout& inLayout,
                        AVSampleFormat inFormat, QByteArray& out)
{
    if (samples <= 0)
        return true;
    // Mono to stereo is a copy into both sides; swr would lower it by 3 dB.
    const bool dup = inLayout.nb_channels == 1 && m_outChannels == 2;
    // For the mono to stereo case swr is set up with one channel only, and the second is filled in
    // at the end.
    const int outChannels = dup ? 1 : m_outChannels;
    // A change of input rate, format or layout needs a new context; samples still held in the old
    // one are dropped with it.
    if (!m_swr || inRate != m_inRate || inFormat != m_inFormat || av_channel_layout_compare(&inLayout, &m_inLayout)) {
        swr_free(&m_swr);
        AVChannelLayout outLayout;
        av_channel_layout_default(&outLayout, outChannels);
        if (swr_alloc_set_opts2(&m_swr, &outLayout, m_outFormat, m_outRate, const_cast<AVChannelLayout*>(&inLayout),
                                inFormat, inRate, 0, nullptr)
                < 0
            || swr_init(m_swr) < 0) {
            // Freeing also sets the pointer to null, so the next call tries the setup again
            // instead of using a half-made context.
            swr_free(&m_swr);
            return false;
        }
        m_inRate = inRate;
        m_inFormat = inFormat;
        av_channel_layout_uninit(&m_inLayout);
        av_channel_layout_copy(&m_inLayout, &inLayout);
    }
    // This is an upper bound that includes samples held back earlier; the true number is known
    // only after the conversion.
    const int room = swr_get_out_samples(m_swr, samples);
    if (room <= 0)
        return true;
    const int sampleBytes = av_get_bytes_per_sample(m_outFormat);
    const int bytesPerFrame = sampleBytes * m_outChannels;
    const qsizetype start = out.size();
    // Room is made for full output frames even when swr writes mono, so the spreading below fits
    // in place.
    out.resize(start + qsizetype(room) * bytesPerFrame);
    // A single plane pointer is passed on, so the output format has to be an interleaved one when
    // there is more than one channel.
    uint8_t* dst = reinterpret_cast<uint8_t*>(out.data() + start);
    const int got = swr_convert(m_swr, &dst, room, const_cast<const uint8_t**>(in), samples);
    if (got < 0) {
        out.resize(start);
        return false;
    }
    if (dup) {
        // Spread the mono samples over the frame from the back, so nothing is overwritten early.
        for (int i = got - 1; i >= 0; --i) {
            // With 4-byte samples, sample 2 is read at byte 8 and written to 20 and 16, before
            // sample 1 is written to 12 and 8. The right side comes first, because for sample 0
            // the left one is already in place.
            memmove(dst + qsizetype(i) * bytesPerFrame + sampleBytes, dst + qsizetype(i) * sampleBytes, sampleBytes);
            memmove(dst + qsizetype(i) * bytesPerFrame, dst + qsizetype(i) * sampleBytes, sampleBytes);
        }
    }
    out.resize(start + qsizetype(got) * bytesPerFrame);
    return true;
}

// Uses extended_data because the plain data array has too few entries for planar sound with many
// channels.
bool Resampler::convert(const AVFrame* frame, QByteArray& out)
{
    return convert(frame->extended_data, frame->nb_samples, frame->sample_rate, frame->ch_layout,
                   AVSampleFormat(frame->format), out);
}

// ---------------------------------------------------------------- FrameConverter

FrameConverter::~FrameConverter()
{
    sws_freeContext(m_sws);
    sws_freeContext(m_planeScale);
    av_frame_free(&m_planes);
}

// Converts a decoded frame to a 32-bit picture, at its own size when to is empty. A YUV 4:2:0
// frame that changes size is first scaled plane by plane and then converted; other formats are
// scaled and converted in one step. A null image means failure.
QImage FrameConverter::convert(const AVFrame* frame, QSize to)
{
    const auto* desc = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
    const bool alpha = desc && (desc->flags & AV_PIX_FMT_FLAG_ALPHA);
    // QImage's 32-bit formats are native-endian 0xAARRGGBB words.
    const AVPixelFormat dstFormat = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? AV_PIX_FMT_BGRA : AV_PIX_FMT_ARGB;
    const int w = to.isEmpty() ? frame->width : std::clamp(to.width(), 1, kMaxFrameSide);
    const int h = to.isEmpty() ? frame->height : std::clamp(to.height(), 1, kMaxFrameSide);
    const auto format = AVPixelFormat(frame->format);
    if ((w != frame->width || h != frame->height) && (format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P)) {
        // The scaled planes are kept between calls and allocated anew only when the target size or
        // format changes.
        if (!m_planes || m_planes->width != w || m_planes->height != h || m_planes->format != format) {
            av_frame_free(&m_planes);
            m_planes = av_frame_alloc();
            if (!m_planes)
                return {};
            m_planes->width = w;
            m_planes->height = h;
            m_planes->format = format;
            m_planes->color_range = frame->color_range;
            if (av_frame_get_buffer(m_planes, 0) < 0) {
                av_frame_free(&m_planes);
                return {};
            }
        }
        // Upscaled pictures gain nothing from the finer filter; downscaled ones would alias.
        const int filter = w > frame->width ? SWS_FAST_BILINEAR : SWS_BILINEAR;
        // Returns the old context when nothing changed and otherwise frees it and makes a new one,
        // so the result must replace the stored pointer.
        m_planeScale = sws_getCachedContext(m_planeScale, frame->width, frame->height, format, w, h, format, filter,
                                            nullptr, nullptr, nullptr);
        if (!m_planeScale)
            return {};
        sws_scale(m_planeScale, frame->data, frame->linesize, 0, frame->height, m_planes->data, m_planes->linesize);
        // The scaled planes already have the target size, so this second pass skips the branch and
        // only converts the colours.
        return convert(m_planes);
    }
    m_sws = sws_getCachedContext(m_sws, frame->width, frame->height, format, w, h, dstFormat, SWS_BILINEAR, nullptr,
                                 nullptr, nullptr);
    if (!m_sws)
        return {};
    QImage image = picture(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return {};
    // Not bits(): the pool's own reference would make that copy the picture.
    uint8_t* dst[4] = {const_cast<uchar*>(image.constBits()), nullptr, nullptr, nullptr};
    int dstStride[4] = {int(image.bytesPerLine()), 0, 0, 0};
    sws_scale(m_sws, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
    return image;
}

// Hands out pictures that share their pixels with an entry of m_pool. The pool's reference keeps
// the memory for reuse after the last user has let go.
QImage FrameConverter::picture(int w, int h, QImage::Format format)
{
    // A picture nobody holds any more is written again rather than a new one allocated.
    for (QImage& img : m_pool) {
        // Detached means that the pool holds the only reference. A picture still shown or queued
        // somewhere has more of them and is never written over.
        if (img.isDetached() && img.width() == w && img.height() == h && img.format() == format)
            return img;
    }
    // swscale's vector code writes whole groups of pixels, past the end of a row whose width
    // is not a multiple of 8 (and past the picture's last byte): rows get room for that.
    const qsizetype stride = qsizetype((w + 15) & ~15) * 4;
    auto* data = static_cast<uchar*>(av_malloc(size_t(stride) * size_t(h)));
    if (!data)
        return {};
    // QImage calls the cleanup function when its last copy goes, so a picture may outlive both the
    // pool and the converter.
    QImage img(
        data, w, h, stride, format, [](void* p) { av_free(p); }, data);
    // The oldest entry goes even if it is in use; its users keep the memory, and only the chance
    // to reuse it is lost.
    if (m_pool.size() >= kPoolSize)
        m_pool.erase(m_pool.begin());
    m_pool.push_back(img);
    return img;
}

// ---------------------------------------------------------------- helpers

namespace {

bool setExtradata(AVCodecContext* ctx, const QByteArray& extra)
{
    if (extra.isEmpty())
        return true;
    // The context takes ownership and frees this with av_free, so the memory must come from
    // FFmpeg's allocator. The zeroed padding is there because FFmpeg's bit readers may read past
    // the end.
    ctx->extradata = static_cast<uint8_t*>(av_mallocz(extra.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!ctx->extradata)
        return false;
    memcpy(ctx->extradata, extra.constData(), extra.size());
    ctx->extradata_size = int(extra.size());
    return true;
}

// For example, 90000 in units of 1/90000 s becomes 1000. A frame without a timestamp gets 0.
qint64 toMs(int64_t ts, AVRational tb)
{
    return ts == AV_NOPTS_VALUE ? 0 : av_rescale_q(ts, tb, AVRational{1, 1000});
}

// Sends a packet that points into body (no copy; the body outlives the send) and leaves it
// pointing nowhere again.
template<typename Send>
bool sendPointed(AVPacket* pkt, const QByteArray& body, qsizetype offset, qint64 dts, qint64 pts, bool key, Send send)
{
    pkt->data = reinterpret_cast<uint8_t*>(const_cast<char*>(body.constData())) + offset;
    // The offset skips the tag's own header bytes: a body of 100 bytes with offset 5 sends 95.
    pkt->size = int(body.size() - offset);
    pkt->dts = dts;
    pkt->pts = pts;
    pkt->flags = key ? AV_PKT_FLAG_KEY : 0;
    const bool ok = send(pkt);
    // The body belongs to the caller and may be gone after this call, so the reused packet must
    // not keep its address.
    pkt->data = nullptr;
    pkt->size = 0;
    return ok;
}

// A context for the decoder of id, or null with error set.
AVCodecContext* allocDecoder(AVCodecID id, QString& error)
{
    const AVCodec* codec = avcodec_find_decoder(id);
    if (!codec) {
        error = QStringLiteral("no decoder for %1").arg(QString::fromLatin1(avcodec_get_name(id)));
        return nullptr;
    }
    return avcodec_alloc_context3(codec);
}

bool openDecoder(AVCodecContext* ctx, AVRational timeBase, QString& error)
{
    // FFmpeg needs the unit of the packet times; it has to be set before the codec is opened.
    ctx->pkt_timebase = timeBase;
    const AVCodec* codec = ctx->codec; // a failed open clears ctx->codec
    const int err = avcodec_open2(ctx, codec, nullptr);
    if (err < 0) {
        error = QStringLiteral("cannot open %1: %2").arg(QString::fromLatin1(codec->name), avErrorText(err));
        return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------- DecoderCore

DecoderCore::DecoderCore()
    : m_frame(av_frame_alloc())
    , m_packet(av_packet_alloc())
{
    quietFfmpegLog();
}

DecoderCore::~DecoderCore()
{
    close();
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
}

// Frees the context with its extradata and sets m_ctx to null, the state the other methods take as
// closed. Calling it again does nothing.
void DecoderCore::close() { avcodec_free_context(&m_ctx); }

QString DecoderCore::codecName() const { return m_ctx ? QString::fromLatin1(m_ctx->codec->name) : QString(); }

// ---------------------------------------------------------------- VideoDecoder

bool VideoDecoder::openCodec(AVCodecID id, const QByteArray& extradata, const AVCodecParameters* par)
{
    // The old decoder goes first, so after a failure m_ctx is null and later packets are refused
    // or wait for a new setup.
    close();
    m_ctx = allocDecoder(id, m_error);
    if (!m_ctx)
        return false;
    // Stream parameters carry their own extradata, so the extradata argument counts only without
    // them.
    if (par)
        avcodec_parameters_to_context(m_ctx, par);
    else if (!setExtradata(m_ctx, extradata)) {
        close();
        return false;
    }
    // This catches sizes known before decoding. FLV tags give none here, so their pictures are
    // checked after decoding, in send.
    if (m_ctx->width > kMaxFrameSide || m_ctx->height > kMaxFrameSide) {
        m_error = QStringLiteral("picture too large: %1x%2").arg(m_ctx->width).arg(m_ctx->height);
        close();
        return false;
    }
    // Limits the number of pixels and not each side, so a long narrow picture can pass; send
    // therefore checks both sides again.
    m_ctx->max_pixels = int64_t(kMaxFrameSide) * kMaxFrameSide;
    m_ctx->thread_count = m_threads;
    // Frame threads hold pictures back; slices keep a live picture as early as it can be.
    m_ctx->thread_type = FF_THREAD_SLICE;
    if (!openDecoder(m_ctx, m_timeBase, m_error)) {
        close();
        return false;
    }
    return true;
}

bool VideoDecoder::open(const AVCodecParameters* par, AVRational timeBase)
{
    m_timeBase = timeBase;
    // No FLV codec number matches -1, so an FLV tag arriving after this opens a decoder of its
    // own.
    m_flvCodec = -1;
    return openCodec(par->codec_id, {}, par);
}

// Decodes one FLV video tag body, with the codec header bytes still in front. Tags that carry no
// picture or come too early return true and add nothing; false means an error, with its text in
// m_error.
bool VideoDecoder::decodeFlv(const QByteArray& body, qint64 timestampMs, QList<DecodedVideo>& out)
{
    if (body.isEmpty())
        return true;
    const int codec = flv::videoCodec(body);
    const int frameType = flv::frameType(body);
    if (frameType == flv::CommandFrame)
        return true;
    // FLV times are in milliseconds, so toMs leaves the times of these pictures as they are.
    m_timeBase = AVRational{1, 1000};
    AVCodecID id = AV_CODEC_ID_NONE;
    qsizetype offset = 1;
    QByteArray extra;
    qint64 pts = timestampMs;
    switch (codec) {
    case flv::SorensonH263:
        id = AV_CODEC_ID_FLV1;
        break;
    case flv::ScreenVideo:
        id = AV_CODEC_ID_FLASHSV;
        break;
    case flv::ScreenVideo2:
        id = AV_CODEC_ID_FLASHSV2;
        break;
    case flv::VP6:
    case flv::VP6Alpha:
        // Both VP6 kinds carry one extra byte ahead of the picture data, so a body without it is
        // skipped.
        id = codec == flv::VP6 ? AV_CODEC_ID_VP6F : AV_CODEC_ID_VP6A;
        if (body.size() < 2)
            return true;
        extra = body.mid(1, 1); // the crop adjustment byte
        offset = 2;
        break;
    case flv::AVC: {
        id = AV_CODEC_ID_H264;
        if (body.size() < 5)
            return true;
        const int type = quint8(body[1]);
        if (type == 0) {
            // Streams may repeat their sequence header. Reopening for identical bytes would throw
            // away the reference pictures and break the video until the next keyframe.
            if (body.mid(5) != m_extradata || !m_ctx || m_flvCodec != codec) {
                m_extradata = body.mid(5);
                m_flvCodec = codec;
                if (!openCodec(id, m_extradata, nullptr))
                    return false;
            }
            return true;
        }
        if (type == 2 && m_ctx && m_flvCodec == codec) {
            // End of sequence: what the decoder holds back is shown now.
            send(nullptr, out);
            return true;
        }
        if (type != 1)
            return true;
        if (!m_ctx || m_flvCodec != codec)
            return true; // no configuration yet: wait for the sequence header
        // The composition offset is a signed 24-bit number, so a set top bit means negative: FF FF
        // D8 is 16777176, less 16777216 gives -40, and the picture is shown 40 ms before the tag's
        // time.
        int32_t cto = (quint8(body[2]) << 16) | (quint8(body[3]) << 8) | quint8(body[4]);
        if (cto & 0x800000)
            cto -= 0x1000000;
        pts = timestampMs + cto;
        offset = 5;
        break;
    }
    default:
        m_error = QStringLiteral("unsupported video codec %1").arg(codec);
        return false;
    }
    // Codecs without a separate header tag are opened here by their first picture, and again when
    // the codec or the VP6 byte changes. AVC never gets in: its branch has made sure of the
    // context and leaves extra empty.
    if (!m_ctx || m_flvCodec != codec || (!extra.isEmpty() && extra != m_extradata)) {
        m_flvCodec = codec;
        m_extradata = extra;
        if (!openCodec(id, extra, nullptr))
            return false;
    }
    // The tag's time is the decoding time; only AVC shifts the display time away from it.
    return sendPointed(m_packet, body, offset, timestampMs, pts, frameType == flv::KeyFrame,
                       [&](const AVPacket* pkt) { return send(pkt, out); });
}

bool VideoDecoder::decodePacket(const AVPacket* packet, QList<DecodedVideo>& out)
{
    return m_ctx && send(packet, out);
}

void VideoDecoder::flush(QList<DecodedVideo>& out)
{
    if (m_ctx)
        send(nullptr, out);
}

// Passes one packet to the decoder and appends the pictures that are ready, which may be none or
// several. A null packet asks for everything held back. Pictures appended before an error stay in
// out.
bool VideoDecoder::send(const AVPacket* packet, QList<DecodedVideo>& out)
{
    int err = avcodec_send_packet(m_ctx, packet);
    // End of file comes back when a decoder that is already drained is drained again, which is no
    // damage.
    if (err < 0 && err != AVERROR_EOF) {
        m_error = QStringLiteral("damaged video packet: %1").arg(avErrorText(err));
        // The decoder stays usable for the next keyframe.
        return false;
    }
    // Taking out every ready picture also makes room in the decoder, so the next packet is not
    // refused for a full queue.
    while ((err = avcodec_receive_frame(m_ctx, m_frame)) >= 0) {
        if (m_frame->width > kMaxFrameSide || m_frame->height > kMaxFrameSide || m_frame->width <= 0 || m_frame->height <= 0) {
            m_error = QStringLiteral("picture too large: %1x%2").arg(m_frame->width).arg(m_frame->height);
            // The frame is reused, so its buffers are released on this early way out too.
            av_frame_unref(m_frame);
            return false;
        }
        DecodedVideo v;
        // FFmpeg fills this from the packet's display or decoding time, so it often has a value
        // where the plain pts is missing.
        v.pts = toMs(m_frame->best_effort_timestamp, m_timeBase);
        v.size = QSize(m_frame->width, m_frame->height);
        const bool scaled = !m_outputSize.isEmpty() && m_outputSize != v.size;
        // With conversion off the picture is only a placeholder of one pixel, but time and true
        // size are still reported.
        if (!m_convertOn)
            v.image = QImage(1, 1, QImage::Format_RGB32);
        else if (!scaled)
            v.image = m_convert.convert(m_frame);
        else {
            v.image = m_convert.convert(m_frame, m_outputSize);
            // The decoder's buffers are counted references: keeping one costs no copy.
            v.source = std::shared_ptr<const AVFrame>(av_frame_clone(m_frame), [](const AVFrame* f) {
                auto* p = const_cast<AVFrame*>(f);
                av_frame_free(&p);
            });
        }
        av_frame_unref(m_frame);
        // A picture that cannot be converted, for want of memory for example, is left out without
        // ending the decoding.
        if (!v.image.isNull())
            out.append(std::move(v));
    }
    // After draining, a decoder accepts no more packets until it is flushed; this makes it ready
    // for the next one.
    if (!packet)
        avcodec_flush_buffers(m_ctx);
    return true;
}

// ---------------------------------------------------------------- AudioDecoder

bool AudioDecoder::openCodec(AVCodecID id, int rate, int channels, AVSampleFormat hint, const QByteArray& extradata,
                             const AVCodecParameters* par)
{
    close();
    m_ctx = allocDecoder(id, m_error);
    if (!m_ctx)
        return false;
    if (par) {
        avcodec_parameters_to_context(m_ctx, par);
    } else {
        // Raw and simple codecs carry no rate or channel count in their data, so the decoder has
        // to be told before it opens.
        m_ctx->sample_rate = rate;
        av_channel_layout_uninit(&m_ctx->ch_layout);
        av_channel_layout_default(&m_ctx->ch_layout, channels);
        if (hint != AV_SAMPLE_FMT_NONE)
            m_ctx->sample_fmt = hint;
        if (!setExtradata(m_ctx, extradata)) {
            close();
            return false;
        }
    }
    if (!openDecoder(m_ctx, m_timeBase, m_error)) {
        close();
        return false;
    }
    return true;
}

bool AudioDecoder::open(const AVCodecParameters* par, AVRational timeBase)
{
    m_timeBase = timeBase;
    // A tag's flags lie between 0 and 255, so -1 makes the next FLV tag open a new decoder.
    m_flvFlags = -1;
    return openCodec(par->codec_id, 0, 0, AV_SAMPLE_FMT_NONE, {}, par);
}

bool AudioDecoder::decodeFlv(const QByteArray& body, qint64 timestampMs, QList<DecodedAudio>& out)
{
    if (body.isEmpty())
        return true;
    static const int rates[] = {5512, 11025, 22050, 44100};
    // One byte holds everything: 0x2F is format 2, rate index 3 for 44100 Hz, wide samples and two
    // channels.
    const int flags = quint8(body[0]);
    const int format = flags >> 4;
    int rate = rates[(flags >> 2) & 3];
    int channels = (flags & 1) ? 2 : 1;
    // The width bit matters only for raw PCM, where it chooses between 16-bit and 8-bit samples.
    const bool wide = flags & 2;
    AVCodecID id = AV_CODEC_ID_NONE;
    qsizetype offset = 1;
    m_timeBase = AVRational{1, 1000};
    switch (format) {
    case flv::PcmPlatform:
    case flv::PcmLE:
        id = wide ? AV_CODEC_ID_PCM_S16LE : AV_CODEC_ID_PCM_U8;
        break;
    case flv::Adpcm:
        id = AV_CODEC_ID_ADPCM_SWF;
        break;
    case flv::Mp3:
        id = AV_CODEC_ID_MP3;
        break;
    case flv::Mp38k:
        id = AV_CODEC_ID_MP3;
        // The two rate bits cannot express 8000 or 16000 Hz, so formats tied to such a rate set it
        // here in place of the table's value.
        rate = 8000;
        break;
    case flv::Nellymoser16k:
        id = AV_CODEC_ID_NELLYMOSER;
        rate = 16000;
        channels = 1;
        break;
    case flv::Nellymoser8k:
        id = AV_CODEC_ID_NELLYMOSER;
        rate = 8000;
        channels = 1;
        break;
    case flv::Nellymoser:
        id = AV_CODEC_ID_NELLYMOSER;
        break;
    case flv::G711A:
        id = AV_CODEC_ID_PCM_ALAW;
        rate = 8000;
        break;
    case flv::G711Mu:
        id = AV_CODEC_ID_PCM_MULAW;
        rate = 8000;
        break;
    case flv::Speex:
        id = AV_CODEC_ID_SPEEX;
        rate = 16000;
        channels = 1;
        break;
    case flv::Aac: {
        id = AV_CODEC_ID_AAC;
        if (body.size() < 2)
            return true;
        if (body[1] == 0) {
            // As with AVC, a repeated header with the same bytes leaves the running decoder alone.
            if (body.mid(2) != m_extradata || !m_ctx || m_flvFlags != format) {
                m_extradata = body.mid(2);
                // AAC is remembered by format alone, so a change in the tag's rate or channel bits
                // does not reopen it; its real setup is in the configuration.
                m_flvFlags = format;
                return openCodec(id, 44100, 2, AV_SAMPLE_FMT_NONE, m_extradata, nullptr);
            }
            return true;
        }
        if (!m_ctx || m_flvFlags != format)
            return true; // no configuration yet
        offset = 2;
        break;
    }
    default:
        m_error = QStringLiteral("unsupported audio codec %1").arg(format);
        return false;
    }
    // Other formats are remembered by the whole flags byte, so a new rate, width or channel count
    // opens a new decoder as well.
    if (format != flv::Aac && (!m_ctx || m_flvFlags != flags)) {
        m_flvFlags = flags;
        m_extradata.clear();
        if (!openCodec(id, rate, channels, AV_SAMPLE_FMT_NONE, {}, nullptr))
            return false;
    }
    // A tag with nothing after its header still sets up the decoder above, but has no sound to
    // decode.
    if (body.size() <= offset)
        return true;
    // Sound frames are not reordered, so both times are the tag's, and each packet counts as a key
    // packet.
    return sendPointed(m_packet, body, offset, timestampMs, timestampMs, true,
                       [&](const AVPacket* pkt) { return send(pkt, out); });
}

bool AudioDecoder::decodePacket(const AVPacket* packet, QList<DecodedAudio>& out)
{
    return m_ctx && send(packet, out);
}

bool AudioDecoder::send(const AVPacket* packet, QList<DecodedAudio>& out)
{
    int err = avcodec_send_packet(m_ctx, packet);
    if (err < 0 && err != AVERROR_EOF) {
        m_error = QStringLiteral("damaged audio packet: %1").arg(avErrorText(err));
        return false;
    }
    while ((err = avcodec_receive_frame(m_ctx, m_frame)) >= 0) {
        QByteArray bytes;
        // Frames without a rate, with no channels or more than eight, or that fail to convert are
        // skipped, and decoding goes on with the next.
        if (m_frame->sample_rate > 0 && m_frame->ch_layout.nb_channels > 0 && m_frame->ch_layout.nb_channels <= 8
            && m_resampler.convert(m_frame, bytes)) {
            DecodedAudio a;
            a.pts = toMs(m_frame->best_effort_timestamp, m_timeBase);
            // The bytes are counted and copied as floats, so m_resampler has to be set to a float
            // output format.
            a.samples.resize(bytes.size() / sizeof(float));
            memcpy(a.samples.data(), bytes.constData(), a.samples.size() * sizeof(float));
            // The resampler may keep a short block to itself at first; no empty entry is passed on
            // then.
            if (!a.samples.empty())
                out.append(std::move(a));
        }
        av_frame_unref(m_frame);
    }
    return true;
}

} // namespace media
