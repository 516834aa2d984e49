/*
 * Hands each libFuzzer input to rtmpFuzzOne, which returns 0.
 */
#include "rtmp_fuzz_one.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return rtmpFuzzOne(data, size); }
