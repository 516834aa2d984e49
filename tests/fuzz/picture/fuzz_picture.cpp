// libFuzzer entry: inspects and decodes the input under every preset. Whatever decodes must
// keep to the preset's limits, and the header must agree with what was decoded. Also linked
// into the replay test, so the corpus runs in every build.
#include "platform/picture/picturedecoder.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const picture::Limits& limits : {picture::Limits::picture(), picture::Limits::preview(), picture::Limits::slide()}) {
        picture::Verdict verdict;
        const QImage img = picture::decode(input, limits, &verdict);
        if (img.isNull() != (verdict != picture::Verdict::Ok))
            __builtin_trap();
        if (img.isNull())
            continue;
        if (img.width() > limits.maxSide || img.height() > limits.maxSide
            || qint64(img.width()) * img.height() > limits.maxPixels)
            __builtin_trap();
        const picture::Header h = picture::inspect(input, limits.maxScans);
        if (!h.valid || h.scans > limits.maxScans || (limits.baselineOnly && h.progressive)
            || (h.format == picture::Format::Png && !limits.allowPng))
            __builtin_trap();
    }
    return 0;
}
