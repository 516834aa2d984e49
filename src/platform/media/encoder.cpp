/*
 * Encodes camera pictures and microphone samples into FLV tag bodies. Capture callbacks stamp each
 * item with the stream's clock and queue it to a worker that lives on its own thread and owns the
 * FFmpeg contexts. The worker opens an encoder when the first picture or block of samples needs
 * it, and queues finished tags back to the owner, which emits them as signals. start() and stop()
 * both raise a generation number that travels with pictures, samples and tags, so tags left over
 * from an ended run are not emitted. The AVC helpers turn the H.264 encoder's output into the
 * length-prefixed form and configuration record that FLV carries.
 */
#include "platform/media/encoder.h"

#include "platform/media/capture.h"
#include "platform/media/codecs.h"
#include "platform/media/flv.h"

#include <QThread>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace media {

namespace {
constexpr int kMaxPendingVideo = 5; // pictures waiting for the encoder past this are dropped
}

// ---------------------------------------------------------------- AVC helpers

namespace avc {

namespace {
// Splits Annex B data into NAL units (without start codes).
QList<QByteArray> splitAnnexB(const QByteArray& data)
{
    // Scans for 00 00 01; a unit runs from behind one start code to the next. For 00 00 00 01 67
    // 42 00 00 01 68 the matches are at 1 and 6, giving the units 67 42 and 68. Data without a
    // start code gives an empty list, and adjacent start codes give an empty unit.
    QList<QByteArray> units;
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    const qsizetype n = data.size();
    qsizetype i = 0, start = -1;
    while (i + 2 < n) {
        if (p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 1) {
            if (start >= 0) {
                qsizetype end = i;
                // Zeros before a start code are not part of the unit: they are padding or the
                // first byte of a four-byte start code.
                while (end > start && p[end - 1] == 0)
                    --end;
                units.append(data.mid(start, end - start));
            }
            i += 3;
            start = i;
        } else {
            ++i;
        }
    }
    if (start >= 0 && start < n)
        units.append(data.mid(start));
    return units;
}

bool isAnnexB(const QByteArray& d)
{
    // The lengths are passed explicitly because the literals contain zero bytes, at which a plain
    // C string would end.
    return d.startsWith(QByteArray("\x00\x00\x01", 3)) || d.startsWith(QByteArray("\x00\x00\x00\x01", 4));
}

// Writes the low bytes of v, highest first: 0x0102 with bytes = 2 gives 01 02. Bits above that
// width are dropped.
void appendBE(QByteArray& out, quint32 v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((v >> (8 * i)) & 0xff));
}
} // namespace

// Replaces each start code with a four-byte length, the width decoderConfiguration() announces: 00
// 00 00 01 65 88 becomes 00 00 00 02 65 88. Data that does not begin with a start code is returned
// as it is.
QByteArray toLengthPrefixed(const QByteArray& data)
{
    if (!isAnnexB(data))
        return data;
    QByteArray out;
    // A three-byte start code grows to a four-byte length, so the result can be larger than the
    // input; the 16 spare bytes cover that for up to 16 units.
    out.reserve(data.size() + 16);
    for (const auto& nal : splitAnnexB(data)) {
        appendBE(out, quint32(nal.size()), 4);
        out.append(nal);
    }
    return out;
}

// Builds the avcC record from the first SPS and first PPS in the encoder's extradata. An empty
// result means that no usable pair was found; openVideo() treats that as a failure.
QByteArray decoderConfiguration(const QByteArray& extradata)
{
    // An avcC record begins with version 1, while Annex B data begins with a zero, so one byte
    // tells them apart.
    if (!extradata.isEmpty() && extradata[0] == 1)
        return extradata; // already avcC
    QByteArray sps, pps;
    for (const auto& nal : splitAnnexB(extradata)) {
        if (nal.isEmpty())
            continue;
        // The low five bits hold the unit type: 0x67 gives 7 (SPS), 0x68 gives 8 (PPS).
        const int type = nal[0] & 0x1f;
        if (type == 7 && sps.isEmpty())
            sps = nal;
        else if (type == 8 && pps.isEmpty())
            pps = nal;
    }
    // Bytes 1 to 3 of the SPS are copied below, so a shorter one cannot be used.
    if (sps.size() < 4 || pps.isEmpty())
        return {};
    QByteArray out;
    out.append(char(1));
    out.append(sps[1]); // profile
    out.append(sps[2]); // compatibility
    out.append(sps[3]); // level
    out.append(char(0xff)); // 4-byte lengths
    // The three top bits are reserved ones and the low five are the count: 0xe0 | 1.
    out.append(char(0xe1)); // one SPS
    appendBE(out, quint32(sps.size()), 2);
    out.append(sps);
    out.append(char(1));
    appendBE(out, quint32(pps.size()), 2);
    out.append(pps);
    return out;
}

} // namespace avc

// ---------------------------------------------------------------- worker

class EncodeWorker : public QObject
{
public:
    explicit EncodeWorker(StreamEncoder* owner)
        : m_owner(owner)
    {
        quietFfmpegLog();
    }
    ~EncodeWorker() override { closeAll(); }

    // Worker thread from here on.
    void configure(const VideoEncoderSettings& s, StreamEncoder::AudioCodec audio, quint64 gen)
    {
        // Only stored here: video() applies the settings when the next picture arrives, so several
        // changes in a row cost at most one reopening.
        m_pendingSettings = s;
        m_havePending = true;
        // A change of video settings alone leaves a running audio encoder and its sample count
        // untouched.
        if (audio != m_audioChoice || !m_audioCtx) {
            m_audioChoice = audio;
            closeAudio();
        }
        // From here on only work stamped with this generation is accepted; anything queued for
        // another run is skipped by video() and audio().
        m_generation = gen;
    }

    void closeAll()
    {
        closeVideo();
        closeAudio();
    }

    // Takes effect with the next picture that is encoded. For Sorenson H.263 m_avcHeader is empty,
    // so only the forced key picture remains.
    void keyFrame()
    {
        m_forceKey = true;
        m_sequenceHeader = m_avcHeader; // a late listener needs the configuration again
    }

    void video(const QImage& image, qint64 ts, quint64 gen)
    {
        // Must come before every return: a skipped picture also gives back its place, or
        // encodeVideo() would soon refuse all new ones.
        m_owner->m_pendingVideo.fetch_sub(1);
        if (gen != m_generation || image.isNull())
            return;
        if (m_havePending) {
            m_havePending = false;
            // Equal settings keep the open encoder. If opening fails, the pending flag is already
            // cleared, so later pictures are ignored until configure() is called again.
            const bool changed = !(m_pendingSettings == m_settings) || !m_videoCtx;
            m_settings = m_pendingSettings;
            if (changed && !openVideo())
                return;
        }
        if (!m_videoCtx)
            return;
        // Keep to the encoder's own frame rate whatever the camera gives.
        if (m_nextDue >= 0 && ts + 2 < m_nextDue)
            return;
        const qreal step = 1000.0 / m_settings.fps;
        // Due times advance by whole steps from the previous due time, so a late picture does not
        // slow the rate. At 15 fps the step is 66 ms: with pictures at 0, 33, 67, 100 and 133 the
        // due times are 66, 132 and 198, and 33 and 100 are skipped. After a gap of more than two
        // steps the schedule restarts from this picture instead of letting a burst through to
        // catch up.
        m_nextDue = (m_nextDue < 0 || ts - m_nextDue > 2 * step) ? ts + qint64(step) : m_nextDue + qint64(step);
        // The encoder needs strictly rising times, but two pictures can map to the same
        // millisecond, for example when mapTime() clamps both to 0.
        if (ts <= m_lastVideoTs)
            ts = m_lastVideoTs + 1;
        m_lastVideoTs = ts;

        const QImage src = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
                               ? image
                               : image.convertToFormat(QImage::Format_RGB32);
        // QImage stores these formats as 32-bit words 0xAARRGGBB, so the order of the bytes in
        // memory depends on the machine.
        const AVPixelFormat srcFormat = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? AV_PIX_FMT_BGRA : AV_PIX_FMT_ARGB;
        // The context is reused while sizes and formats stay the same. The picture is stretched to
        // the encoder's size; its proportions are not kept.
        m_sws = sws_getCachedContext(m_sws, src.width(), src.height(), srcFormat, m_videoCtx->width,
                                     m_videoCtx->height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
        // The encoder may still hold a reference to the buffer of the previous picture; writing
        // into it without this call would alter that picture.
        if (!m_sws || av_frame_make_writable(m_yuv) < 0)
            return;
        const uint8_t* srcData[4] = {src.constBits(), nullptr, nullptr, nullptr};
        const int srcStride[4] = {int(src.bytesPerLine()), 0, 0, 0};
        sws_scale(m_sws, srcData, srcStride, 0, src.height(), m_yuv->data, m_yuv->linesize);
        m_yuv->pts = ts;
        const bool key = m_forceKey || m_firstFrame;
        m_yuv->pict_type = key ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
        m_forceKey = false;
        m_firstFrame = false;
        if (avcodec_send_frame(m_videoCtx, m_yuv) < 0)
            return;
        drainVideo();
    }

    void audio(const QByteArray& samples, int rate, qint64 ts, quint64 gen)
    {
        if (gen != m_generation || samples.isEmpty() || rate <= 0)
            return;
        // Opening must precede the next step, because openAudio() resets m_audioBaseTs.
        if (!m_audioCtx && !openAudio())
            return;
        // Only the first block's time is used. Later tag times follow from the number of samples
        // encoded, which keeps them even when blocks arrive unevenly.
        if (m_audioBaseTs < 0)
            m_audioBaseTs = ts;
        AVChannelLayout mono;
        av_channel_layout_default(&mono, 1);
        const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(samples.constData())};
        // The input is 16-bit mono, hence two bytes per sample. The output is already in the
        // encoder's rate and format and is appended to what the last call left over.
        m_resampler->convert(in, int(samples.size() / 2), rate, mono, AV_SAMPLE_FMT_S16, m_fifo);
        const int bytesPerSample = av_get_bytes_per_sample(m_audioCtx->sample_fmt);
        const int frameBytes = m_audioCtx->frame_size * bytesPerSample;
        // The encoder takes frames of exactly frame_size samples; a shorter remainder waits in
        // m_fifo for the next block.
        while (m_fifo.size() >= frameBytes) {
            if (av_frame_make_writable(m_audioFrame) < 0)
                return;
            memcpy(m_audioFrame->data[0], m_fifo.constData(), frameBytes);
            m_fifo.remove(0, frameBytes);
            m_audioFrame->pts = m_audioSamples;
            m_audioSamples += m_audioCtx->frame_size;
            if (avcodec_send_frame(m_audioCtx, m_audioFrame) < 0)
                return;
            while (avcodec_receive_packet(m_audioCtx, m_packet) >= 0) {
                QByteArray body;
                body.append(char(StreamEncoder::audioFlags(m_audioChoice)));
                body.append(reinterpret_cast<const char*>(m_packet->data), m_packet->size);
                const qint64 pts = m_packet->pts == AV_NOPTS_VALUE ? 0 : m_packet->pts;
                // pts counts samples: with a base of 500, pts 320 at 16000 Hz is 20 ms, so the tag
                // is stamped 520.
                const quint32 t = quint32(m_audioBaseTs + pts * 1000 / m_audioCtx->sample_rate);
                av_packet_unref(m_packet);
                post(false, t, body);
            }
        }
    }

private:
    // Hands a tag to the owner's thread. The generation is copied now and compared there, because
    // the stream may be stopped or restarted while the call is queued. frame is true only for
    // encoded pictures, so that sequence headers and sound do not count as video frames.
    void post(bool video, quint32 ts, const QByteArray& body, bool frame = false)
    {
        const quint64 gen = m_generation;
        QMetaObject::invokeMethod(m_owner, [o = m_owner, video, ts, body, frame, gen] {
            if (gen != o->m_generation.load() || !o->m_running)
                return;
            o->m_bytes += body.size();
            if (frame)
                ++o->m_videoFrames;
            if (video)
                emit o->videoTag(ts, body);
            else
                emit o->audioTag(ts, body);
            emit o->statsChanged();
        });
    }

    // Unlike post(), this carries no generation, so an error is reported even if the run has ended
    // meanwhile.
    void fail(const QString& message)
    {
        QMetaObject::invokeMethod(m_owner, [o = m_owner, message] { emit o->error(message); });
    }

    bool openVideo()
    {
        closeVideo();
        // A reference, so the corrected values and a codec fallback are written back to
        // m_settings, where drainVideo() and postMetaData() read them.
        VideoEncoderSettings& s = m_settings;
        // 4:2:0 chroma has half the width and height, so both sides must be even: 321 becomes 320.
        // The limits are even too, so clamping keeps this true.
        s.width = std::clamp(s.width & ~1, 16, kMaxFrameSide);
        s.height = std::clamp(s.height & ~1, 16, kMaxFrameSide);
        s.fps = std::clamp<qreal>(s.fps, 1, 60);
        s.quality = std::clamp(s.quality, 0, 100);
        s.keyframeInterval = std::clamp(s.keyframeInterval, 1, 600);
        const AVCodec* codec = nullptr;
        if (s.codec == VideoEncoderSettings::H264) {
            codec = avcodec_find_encoder_by_name("libx264");
            if (!codec) {
                fail(QStringLiteral("no H.264 encoder; sending Sorenson H.263"));
                s.codec = VideoEncoderSettings::Flv1;
            }
        }
        if (s.codec == VideoEncoderSettings::Flv1)
            codec = avcodec_find_encoder(AV_CODEC_ID_FLV1);
        if (!codec) {
            fail(QStringLiteral("no video encoder"));
            return false;
        }
        m_videoCtx = avcodec_alloc_context3(codec);
        m_videoCtx->width = s.width;
        m_videoCtx->height = s.height;
        m_videoCtx->pix_fmt = AV_PIX_FMT_YUV420P;
        // Millisecond units let stream times be used directly as pts, and packet times directly as
        // tag times.
        m_videoCtx->time_base = AVRational{1, 1000};
        m_videoCtx->framerate = av_d2q(s.fps, 1000);
        m_videoCtx->gop_size = s.keyframeInterval;
        m_videoCtx->max_b_frames = 0;
        m_videoCtx->thread_count = 1;
        // bandwidth is in bytes per second, FFmpeg's rates are in bits.
        const qint64 bits = qint64(s.bandwidth) * 8;
        AVDictionary* opts = nullptr;
        if (s.codec == VideoEncoderSettings::H264) {
            // Puts SPS and PPS into extradata, from which the configuration record is built after
            // opening.
            m_videoCtx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
            m_videoCtx->thread_count = 2;
            av_dict_set(&opts, "preset", "veryfast", 0);
            av_dict_set(&opts, "tune", "zerolatency", 0);
            av_dict_set(&opts, "profile", "main", 0);
            // Makes a picture forced through pict_type an IDR picture, from which a new listener
            // can start decoding.
            av_dict_set_int(&opts, "forced-idr", 1, 0);
            if (s.quality > 0 || bits == 0) {
                // Higher quality means a lower crf: 100 gives 11, 50 gives 31, and 1 gives 51.
                // With neither quality nor bandwidth set, 23 is used. A bandwidth given along with
                // a quality still acts as a ceiling below.
                const int crf = s.quality > 0 ? int(std::lround(51 - s.quality * 0.4)) : 23;
                av_dict_set_int(&opts, "crf", crf, 0);
            } else {
                m_videoCtx->bit_rate = bits;
            }
            if (bits > 0) {
                m_videoCtx->rc_max_rate = bits;
                m_videoCtx->rc_buffer_size = int(std::min<qint64>(bits, INT_MAX));
            }
        } else {
            if (s.quality > 0) {
                m_videoCtx->flags |= AV_CODEC_FLAG_QSCALE;
                // Maps quality to a fixed quantiser from 2 (best) upwards: 100 gives 2, 50 gives 2
                // + 14 = 16, and 1 gives 30. FF_QP2LAMBDA converts it to the unit of
                // global_quality.
                m_videoCtx->global_quality = FF_QP2LAMBDA * (2 + (100 - s.quality) * 29 / 100);
            } else {
                m_videoCtx->bit_rate = bits > 0 ? bits : 400000;
                if (bits > 0) {
                    // The budget is a ceiling; two seconds of buffer let keyframes through.
                    m_videoCtx->rc_max_rate = bits;
                    m_videoCtx->rc_buffer_size = int(std::min<qint64>(bits * 2, INT_MAX));
                }
            }
        }
        const int err = avcodec_open2(m_videoCtx, codec, &opts);
        // avcodec_open2 leaves options it did not recognise in the dictionary, so it has to be
        // freed on success and on failure.
        av_dict_free(&opts);
        if (err < 0) {
            fail(QStringLiteral("cannot open the %1 encoder: %2").arg(QString::fromLatin1(codec->name), avErrorText(err)));
            avcodec_free_context(&m_videoCtx);
            return false;
        }
        m_yuv = av_frame_alloc();
        m_yuv->format = AV_PIX_FMT_YUV420P;
        m_yuv->width = s.width;
        m_yuv->height = s.height;
        av_frame_get_buffer(m_yuv, 0);
        // A fresh encoder starts with a key picture and a new schedule. m_lastVideoTs is kept, so
        // times go on rising when settings change during a run.
        m_firstFrame = true;
        m_nextDue = -1;
        if (s.codec == VideoEncoderSettings::H264) {
            const QByteArray config = avc::decoderConfiguration(
                QByteArray(reinterpret_cast<const char*>(m_videoCtx->extradata), m_videoCtx->extradata_size));
            if (config.isEmpty()) {
                fail(QStringLiteral("the H.264 encoder gave no configuration"));
                closeVideo();
                return false;
            }
            // FLV video header: 0x17 is key picture (1) and AVC (7), the next 0 marks a sequence
            // header, and the last three bytes are a zero composition time.
            m_avcHeader = QByteArray("\x17\x00\x00\x00\x00", 5) + config;
        } else {
            m_avcHeader.clear();
        }
        m_sequenceHeader = m_avcHeader;
        postMetaData();
        return true;
    }

    void drainVideo()
    {
        while (avcodec_receive_packet(m_videoCtx, m_packet) >= 0) {
            const bool key = m_packet->flags & AV_PKT_FLAG_KEY;
            const qint64 dts = m_packet->dts == AV_NOPTS_VALUE ? m_packet->pts : m_packet->dts;
            QByteArray body;
            if (m_settings.codec == VideoEncoderSettings::H264) {
                // The configuration goes out ahead of the first picture after opening or after
                // keyFrame(), with that picture's time, since a decoder cannot read the picture
                // without it.
                if (!m_sequenceHeader.isEmpty()) {
                    post(true, quint32(dts), m_sequenceHeader);
                    m_sequenceHeader.clear();
                }
                const qint64 cto = m_packet->pts - dts;
                // High four bits: 1 for a key picture, 2 for others; low four bits: codec 7. The
                // following 1 marks NAL units, then comes the 24-bit composition offset, highest
                // byte first.
                body.append(char(key ? 0x17 : 0x27));
                body.append(char(1));
                body.append(char((cto >> 16) & 0xff));
                body.append(char((cto >> 8) & 0xff));
                body.append(char(cto & 0xff));
                body.append(avc::toLengthPrefixed(QByteArray(reinterpret_cast<const char*>(m_packet->data), m_packet->size)));
            } else {
                // The same layout with codec 2, Sorenson H.263, which has no packet type or
                // composition offset.
                body.append(char(key ? 0x12 : 0x22));
                body.append(reinterpret_cast<const char*>(m_packet->data), m_packet->size);
            }
            av_packet_unref(m_packet);
            post(true, quint32(dts), body, true);
        }
    }

    bool openAudio()
    {
        closeAudio();
        const bool speex = m_audioChoice == StreamEncoder::Speex;
        const AVCodec* codec = speex ? avcodec_find_encoder_by_name("libspeex")
                                     : avcodec_find_encoder(AV_CODEC_ID_NELLYMOSER);
        if (!codec) {
            fail(speex ? QStringLiteral("no Speex encoder") : QStringLiteral("no Nellymoser encoder"));
            return false;
        }
        m_audioCtx = avcodec_alloc_context3(codec);
        m_audioCtx->sample_rate = speex ? 16000 : 44100;
        av_channel_layout_default(&m_audioCtx->ch_layout, 1);
        // Both formats are interleaved, so a frame's samples lie in data[0], where audio() copies
        // them.
        m_audioCtx->sample_fmt = speex ? AV_SAMPLE_FMT_S16 : AV_SAMPLE_FMT_FLT;
        m_audioCtx->time_base = AVRational{1, m_audioCtx->sample_rate};
        AVDictionary* opts = nullptr;
        if (speex) {
            av_dict_set_int(&opts, "cbr_quality", 8, 0);
            av_dict_set_int(&opts, "frames_per_packet", 1, 0);
            av_dict_set_int(&opts, "vad", 0, 0);
        }
        const int err = avcodec_open2(m_audioCtx, codec, &opts);
        av_dict_free(&opts);
        if (err < 0) {
            fail(QStringLiteral("cannot open the %1 encoder: %2").arg(QString::fromLatin1(codec->name), avErrorText(err)));
            avcodec_free_context(&m_audioCtx);
            return false;
        }
        m_resampler = std::make_unique<Resampler>(m_audioCtx->sample_rate, 1, m_audioCtx->sample_fmt);
        m_audioFrame = av_frame_alloc();
        m_audioFrame->format = m_audioCtx->sample_fmt;
        m_audioFrame->sample_rate = m_audioCtx->sample_rate;
        // frame_size is known only once the encoder is open, so the frame and its buffer are set
        // up after avcodec_open2.
        m_audioFrame->nb_samples = m_audioCtx->frame_size;
        av_channel_layout_copy(&m_audioFrame->ch_layout, &m_audioCtx->ch_layout);
        av_frame_get_buffer(m_audioFrame, 0);
        m_fifo.clear();
        m_audioSamples = 0;
        m_audioBaseTs = -1;
        postMetaData();
        return true;
    }

    // Runs after either encoder opens and describes whichever are open at that moment; each new
    // map replaces the one before it.
    void postMetaData()
    {
        QVariantMap m;
        if (m_videoCtx) {
            m[QStringLiteral("width")] = m_settings.width;
            m[QStringLiteral("height")] = m_settings.height;
            m[QStringLiteral("framerate")] = m_settings.fps;
            // The same FLV codec numbers as in the low four bits of the video tag's first byte;
            // the audio ids below match the high four bits of audioFlags().
            m[QStringLiteral("videocodecid")] = m_settings.codec == VideoEncoderSettings::H264 ? 7 : 2;
            // Bytes per second to kilobits per second: 50000 gives 400.
            if (m_settings.bandwidth > 0)
                m[QStringLiteral("videodatarate")] = m_settings.bandwidth * 8.0 / 1000.0;
        }
        if (m_audioCtx) {
            m[QStringLiteral("audiocodecid")] = m_audioChoice == StreamEncoder::Speex ? 11 : 6;
            m[QStringLiteral("audiosamplerate")] = m_audioCtx->sample_rate;
            m[QStringLiteral("audiosamplesize")] = 16;
            m[QStringLiteral("stereo")] = false;
        }
        m[QStringLiteral("encoder")] = QStringLiteral("zt-media");
        const quint64 gen = m_generation;
        QMetaObject::invokeMethod(m_owner, [o = m_owner, m, gen] {
            if (gen != o->m_generation.load())
                return;
            o->m_metaData = m;
            emit o->metaDataChanged(m);
        });
    }

    void closeVideo()
    {
        avcodec_free_context(&m_videoCtx);
        av_frame_free(&m_yuv);
        sws_freeContext(m_sws);
        // sws_freeContext does not clear the pointer as the two calls above do; a stale one would
        // be passed to sws_getCachedContext by the next picture.
        m_sws = nullptr;
    }

    void closeAudio()
    {
        avcodec_free_context(&m_audioCtx);
        av_frame_free(&m_audioFrame);
        m_resampler.reset();
    }

    StreamEncoder* m_owner;
    // The run whose work is accepted; a worker-thread copy of the owner's number, set in
    // configure().
    quint64 m_generation = 0;
    VideoEncoderSettings m_settings;
    VideoEncoderSettings m_pendingSettings;
    bool m_havePending = false;
    StreamEncoder::AudioCodec m_audioChoice = StreamEncoder::Speex;
    AVCodecContext* m_videoCtx = nullptr;
    AVCodecContext* m_audioCtx = nullptr;
    AVFrame* m_yuv = nullptr;
    AVFrame* m_audioFrame = nullptr;
    // Shared by video and audio: both run on the worker thread and release its contents before the
    // next use. It outlives closeAll(), so encoders can be reopened.
    AVPacket* m_packet = av_packet_alloc();
    SwsContext* m_sws = nullptr;
    std::unique_ptr<Resampler> m_resampler;
    QByteArray m_fifo;
    // Samples given to the audio encoder since it was opened; used as the pts of the next frame.
    qint64 m_audioSamples = 0;
    qint64 m_audioBaseTs = -1;
    // Header still to be sent, empty once posted; m_avcHeader keeps the copy for later requests.
    QByteArray m_sequenceHeader;
    QByteArray m_avcHeader;
    qint64 m_nextDue = -1;
    qint64 m_lastVideoTs = -1;
    bool m_firstFrame = true;
    bool m_forceKey = false;

public:
    // Called between runs, since a new run's clock starts again at zero: an old m_lastVideoTs
    // would push the new pictures to times after the previous run's end.
    void resetTimes()
    {
        m_lastVideoTs = -1;
        m_nextDue = -1;
        m_audioBaseTs = -1;
        m_audioSamples = 0;
        m_fifo.clear();
    }
    void freePacket() { av_packet_free(&m_packet); }
};

// ---------------------------------------------------------------- StreamEncoder

StreamEncoder::StreamEncoder(QObject* parent)
    : QObject(parent)
{
    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("zt-encode"));
    // Created without a QObject parent, because an object with a parent cannot be moved to another
    // thread; the destructor therefore deletes it.
    m_worker = new EncodeWorker(this);
    m_worker->moveToThread(m_thread);
    m_thread->start();
}

StreamEncoder::~StreamEncoder()
{
    // The sources are disconnected first so that their signals add no more work while the worker
    // is shut down.
    setCamera(nullptr);
    setMicrophone(nullptr);
    m_generation.fetch_add(1);
    // Blocks until the worker has gone through its queue and freed its FFmpeg objects. The
    // destructor must not run on the worker thread, where this wait would never end.
    QMetaObject::invokeMethod(
        m_worker,
        [w = m_worker] {
        w->closeAll();
        w->freePacket();
        },
        Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    // Only after the thread has ended, so no queued call can still be using the worker. Its
    // destructor calls closeAll() again, which finds null pointers.
    delete m_worker;
}

// Builds the FLV audio tag's first byte. High four bits: 11 for Speex, 6 for Nellymoser. The low
// bits of 0xB6 say 11 kHz, 16-bit, mono, and those of 0x6E say 44 kHz, 16-bit, mono.
quint8 StreamEncoder::audioFlags(AudioCodec codec)
{
    // Speex: 16 kHz mono, flagged the way Flash players expect; Nellymoser: 44.1 kHz mono.
    return codec == Speex ? 0xB6 : 0x6E;
}

// While stopped, the settings wait for start(). While running, they are sent with the current
// generation, so the stream and its clock carry on.
void StreamEncoder::setVideoSettings(const VideoEncoderSettings& settings)
{
    m_settings = settings;
    if (m_running) {
        const quint64 gen = m_generation.load();
        QMetaObject::invokeMethod(m_worker,
                                  [w = m_worker, settings, a = m_audioCodec, gen] { w->configure(settings, a, gen); });
    }
}

void StreamEncoder::setAudioCodec(AudioCodec codec)
{
    if (codec == m_audioCodec)
        return;
    m_audioCodec = codec;
    if (m_running)
        setVideoSettings(m_settings);
}

void StreamEncoder::setCamera(VideoCapture* camera)
{
    disconnect(m_cameraConn);
    m_camera = camera;
    // LLONG_MIN means that no offset is fixed yet; another camera may count from a different
    // origin, so its first picture sets a new one.
    m_videoOffset.store(LLONG_MIN);
    // The direct connection runs encodeVideo() on the thread that emits the signal, so pictures do
    // not pass through this object's event loop.
    if (camera)
        m_cameraConn = connect(
            camera, &VideoCapture::frameCaptured, this, [this](const QImage& f, qint64 ts) { encodeVideo(f, ts); },
            Qt::DirectConnection);
}

void StreamEncoder::setMicrophone(AudioCapture* microphone)
{
    disconnect(m_micConn);
    m_microphone = microphone;
    m_audioOffset.store(LLONG_MIN);
    if (microphone)
        m_micConn = connect(
            microphone, &AudioCapture::samplesCaptured, this,
            [this](const QByteArray& s, int rate, qint64 ts) { encodeAudio(s, rate, ts); }, Qt::DirectConnection);
}

void StreamEncoder::start()
{
    if (m_running)
        stop();
    // fetch_add returns the old value, hence the + 1.
    const quint64 gen = m_generation.fetch_add(1) + 1;
    m_clock.start();
    m_videoOffset.store(LLONG_MIN);
    m_audioOffset.store(LLONG_MIN);
    m_videoFrames = 0;
    m_bytes = 0;
    m_running = true;
    // The old encoders are closed and the times reset before configure() lets in the new
    // generation. The encoders themselves open with the first picture and the first samples.
    QMetaObject::invokeMethod(m_worker, [w = m_worker, s = m_settings, a = m_audioCodec, gen] {
        w->closeAll();
        w->resetTimes();
        w->configure(s, a, gen);
    });
    emit runningChanged();
}

void StreamEncoder::stop()
{
    if (!m_running)
        return;
    // From here new input is refused, and tags already on their way back are discarded by the
    // checks in post(). The encoders are closed without being drained.
    m_running = false;
    m_generation.fetch_add(1);
    QMetaObject::invokeMethod(m_worker, [w = m_worker] { w->closeAll(); });
    emit runningChanged();
}

void StreamEncoder::requestKeyFrame()
{
    QMetaObject::invokeMethod(m_worker, [w = m_worker] { w->keyFrame(); });
}

namespace {
// Maps a source's own clock onto the stream's: the first sample fixes the offset.
qint64 mapTime(std::atomic<qint64>& offset, qint64 now, qint64 sourceMs)
{
    // With the stream at 5000 ms and a source time of 120000 the offset becomes -115000, so a
    // sample at 120040 maps to 5040. If another thread sets the offset first, the failed exchange
    // loads that value into o and it is used instead. Results below zero become 0.
    qint64 o = offset.load();
    if (o == LLONG_MIN) {
        const qint64 fresh = now - sourceMs;
        if (offset.compare_exchange_strong(o, fresh))
            o = fresh;
    }
    return std::max<qint64>(0, sourceMs + o);
}
} // namespace

void StreamEncoder::encodeVideo(const QImage& frame, qint64 timestampMs)
{
    if (!m_running)
        return;
    if (m_pendingVideo.load() >= kMaxPendingVideo)
        return; // the encoder is behind: this picture is dropped, not queued
    const qint64 ts = mapTime(m_videoOffset, m_clock.elapsed(), timestampMs);
    // Counted before the call is queued, so the worker's decrement cannot come first.
    m_pendingVideo.fetch_add(1);
    const quint64 gen = m_generation.load();
    QMetaObject::invokeMethod(m_worker, [w = m_worker, frame, ts, gen] { w->video(frame, ts, gen); });
}

// Has no queue limit like the one for pictures: audio() derives times from the sample count, so a
// dropped block would make all later sound too early.
void StreamEncoder::encodeAudio(const QByteArray& samples, int rate, qint64 timestampMs)
{
    if (!m_running)
        return;
    const qint64 ts = mapTime(m_audioOffset, m_clock.elapsed(), timestampMs);
    const quint64 gen = m_generation.load();
    QMetaObject::invokeMethod(m_worker, [w = m_worker, samples, rate, ts, gen] { w->audio(samples, rate, ts, gen); });
}

} // namespace media
