#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QObject>
#include <QSize>
#include <functional>

// Decodes pictures that other users and servers hand over: covers, previews, emblems, slides
// and avatars. Only JPEG and PNG are read, told apart by their first bytes (never by a name
// or a header field a sender chooses), and a picture is refused before decoding when its
// header asks for more than the caller's limits, and again after decoding when what came out
// is larger (a decoder may produce more than a header says). A JPEG's scans are counted
// first, since each scan of a progressive picture costs a pass over the whole image.
//
//   picture::decodeAsync(bytes, picture::Limits::picture(), this, [this](const QImage& img) { ... });
//   const QImage img = picture::decode(bytes, picture::Limits::slide());  // on any thread
//
// Limits belong to each call: nothing here sets QImageReader's allocation limit for one
// caller, because in Qt 6.4 that limit is process-wide. The decoder sets it once, to the
// largest any preset may need, as a backstop only.
//
// decodeAsync runs the decode on a small pool of its own (so the event thread never waits on
// a picture) and calls back on the context object's thread, never inside the call, and never
// after the context is destroyed. A refused picture is a null image.
namespace picture {

enum class Format { None, Jpeg, Png };

struct Limits
{
    qsizetype maxBytes = 0; // encoded size
    int maxSide = 0; // either side, in pixels
    qint64 maxPixels = 0; // width times height
    int maxScans = 0; // JPEG scans; a baseline picture has one per component at most
    bool baselineOnly = false; // refuse progressive JPEG
    bool allowPng = true;

    // Covers, avatars and other pictures loaded by address.
    static Limits picture();
    // Camera previews and emblems sent over the chat server.
    static Limits preview();
    // Slides of a slide show: the sender's side makes them baseline JPEG of at most 1000 px.
    static Limits slide();
};

// What the first bytes say of a picture, without decoding it.
struct Header
{
    Format format = Format::None;
    QSize size;
    int scans = 0; // JPEG: start-of-scan markers counted, up to the limit asked plus one
    bool progressive = false;
    bool valid = false; // the structure could be read up to the first scan (JPEG) or IHDR (PNG)
};

Header inspect(QByteArrayView bytes, int maxScans = 64);

// Why a picture was refused (tests and fuzzing); Ok for a picture decoded.
enum class Verdict {
    Ok,
    Empty,
    TooManyBytes,
    NotJpegOrPng,
    Malformed,
    Progressive,
    TooManyScans,
    TooLarge,
    Undecodable
};

QImage decode(const QByteArray& bytes, const Limits& limits, Verdict* verdict = nullptr);

void decodeAsync(const QByteArray& bytes, const Limits& limits, QObject* context, std::function<void(const QImage&)> done);

// Waits until every decode started so far has called back or been dropped (tests, stop).
void waitForDecodes();

} // namespace picture
