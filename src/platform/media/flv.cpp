/*
 * Turns FLV bytes into FlvTag values and back. FlvReader checks the header once, then next() walks
 * the buffer by m_pos; the first error sticks in m_error and ends the walk. FlvWriter builds the
 * same layout, so its output reads back tag for tag. The flv helpers look at the first body bytes
 * to classify a tag.
 */
#include "platform/media/flv.h"

#include <QFile>
#include <QtEndian>

namespace media {

FlvReader::FlvReader(QByteArray data)
    : m_data(std::move(data))
{
    if (m_data.size() < 13 || !m_data.startsWith("FLV")) {
        m_error = QStringLiteral("not an FLV file");
        return;
    }
    m_flags = quint8(m_data[4]);
    const quint32 headerSize = qFromBigEndian<quint32>(m_data.constData() + 5);
    if (headerSize < 9 || headerSize + 4 > quint32(m_data.size())) {
        m_error = QStringLiteral("damaged FLV header");
        return;
    }
    m_pos = headerSize + 4; // header and the first PreviousTagSize
}

// A clean end leaves m_error empty. The size that trails each tag is skipped unchecked, so a file
// cut off inside the last one still ends cleanly.
std::optional<FlvTag> FlvReader::next()
{
    if (!m_error.isEmpty() || m_pos >= m_data.size())
        return std::nullopt;
    if (m_data.size() - m_pos < 11) {
        m_error = QStringLiteral("truncated FLV tag header");
        return std::nullopt;
    }
    const auto* p = reinterpret_cast<const uchar*>(m_data.constData() + m_pos);
    FlvTag tag;
    tag.type = p[0] & 0x1f;
    const quint32 size = (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
    // The low 24 bits come first and the top byte last: 0x01020304 is stored as 02 03 04 01.
    tag.timestamp = (quint32(p[7]) << 24) | (quint32(p[4]) << 16) | (quint32(p[5]) << 8) | p[6];
    if (size > quint32(m_data.size() - m_pos - 11)) {
        m_error = QStringLiteral("truncated FLV tag body");
        return std::nullopt;
    }
    tag.body = m_data.mid(m_pos + 11, size);
    m_pos += 11 + size + 4;
    return tag;
}

// Damage part way keeps the tags read before it, so callers need the error text to tell a whole
// file from a partial one.
QList<FlvTag> FlvReader::readFile(const QString& path, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return {};
    }
    FlvReader r(f.readAll());
    QList<FlvTag> tags;
    while (auto t = r.next())
        tags.append(*t);
    if (error)
        *error = r.errorString();
    return tags;
}

QByteArray FlvWriter::header(bool audio, bool video)
{
    QByteArray h("FLV\x01", 4);
    h.append(char((audio ? 4 : 0) | (video ? 1 : 0)));
    // The explicit length matters, as the literal begins with a zero byte.
    h.append(QByteArray("\x00\x00\x00\x09\x00\x00\x00\x00", 8));
    return h;
}

QByteArray FlvWriter::tag(const FlvTag& tag)
{
    // The length field has 24 bits; the body is cut to the same value so that both agree.
    const quint32 size = quint32(tag.body.size()) & 0xffffff;
    QByteArray out(11, '\0');
    auto* p = reinterpret_cast<uchar*>(out.data());
    p[0] = tag.type;
    p[1] = size >> 16;
    p[2] = size >> 8;
    p[3] = size;
    p[4] = tag.timestamp >> 16;
    p[5] = tag.timestamp >> 8;
    p[6] = tag.timestamp;
    p[7] = tag.timestamp >> 24;
    out.append(tag.body.left(size));
    char prev[4];
    // A 5-byte body gives 16 here and 20 bytes in all.
    qToBigEndian<quint32>(11 + size, prev);
    out.append(prev, 4);
    return out;
}

bool FlvWriter::writeFile(const QString& path, const QList<FlvTag>& tags, QString* error)
{
    QFile f(path);
    bool audio = false, video = false;
    for (const auto& t : tags) {
        audio |= t.type == FlvTag::Audio;
        video |= t.type == FlvTag::Video;
    }
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    f.write(header(audio, video));
    for (const auto& t : tags)
        f.write(tag(t));
    return f.error() == QFileDevice::NoError;
}

namespace flv {
bool isSequenceHeader(const FlvTag& tag)
{
    if (tag.body.size() < 2)
        return false;
    if (tag.type == FlvTag::Video)
        return videoCodec(tag.body) == AVC && tag.body[1] == 0;
    if (tag.type == FlvTag::Audio)
        return audioCodec(tag.body) == Aac && tag.body[1] == 0;
    return false;
}
// An AVC sequence header opening with 0x17 counts as a keyframe too; test isSequenceHeader first
// where that matters.
bool isKeyFrame(const FlvTag& tag) { return tag.type == FlvTag::Video && frameType(tag.body) == KeyFrame; }
} // namespace flv

} // namespace media
