// libFuzzer entry: decodes the input as AMF0 and as AMF3; whatever decodes must encode and
// decode again. Also linked into the replay test, so the corpus runs in every build.
#include "platform/amf/amf.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));
    const amf::Limits limits{32, 20000, 1 << 20};
    for (amf::Version version : {amf::Version::Amf0, amf::Version::Amf3}) {
        QString error;
        const QVariantList values = amf::decodeAll(input, version, limits, &error);
        if (error.isEmpty() && size != 0 && values.isEmpty())
            __builtin_trap(); // input that is not empty yields a value or an error
        QString writeError;
        const QByteArray again = amf::encode(values, version, &writeError);
        if (!writeError.isEmpty())
            continue; // e.g. an empty sealed member name, which has no dynamic form
        QString againError;
        const QVariantList back = amf::decodeAll(again, version, {limits.maxDepth, 2 * limits.maxElements, 64 << 20},
                                                 &againError);
        if (!againError.isEmpty() || back.size() != values.size())
            __builtin_trap();
    }
    return 0;
}
