#pragma once

// Every registry that keeps state in statics registers how to put it back, once, beside the
// state itself; stop and the tests then call StaticReset::all() instead of a hand-kept list,
// so a registry nobody remembered cannot carry state from one test into the next.
//
//   // in the .cpp that holds the statics:
//   ZT_STATIC_RESET(PoolUsers::reset)
//
// The registrar lives in the same translation unit as the statics it resets, so whenever the
// linker keeps the statics it keeps their reset too.
namespace StaticReset {
using Fn = void (*)();
// When a reset runs: registries first, then what they were built on (time, deferred calls).
enum Stage { Registries = 0, Services = 1, Platform = 2 };
// Adds a reset. all() runs them by stage; within a stage in no fixed order, so a reset must
// not depend on another of its stage. Returns true (for static initialisation).
bool add(Fn fn, Stage stage = Registries);
// Runs every registered reset.
void all();
} // namespace StaticReset

#define ZT_STATIC_RESET_CAT2(a, b) a##b
#define ZT_STATIC_RESET_CAT(a, b) ZT_STATIC_RESET_CAT2(a, b)
// ZT_STATIC_RESET(fn) or ZT_STATIC_RESET(fn, StaticReset::Platform)
#define ZT_STATIC_RESET(fn, ...)                                                                        \
    namespace {                                                                                         \
    [[maybe_unused]] const bool ZT_STATIC_RESET_CAT(zt_static_reset_, __LINE__) = StaticReset::add([] { \
        fn();                                                                                           \
    } __VA_OPT__(, ) __VA_ARGS__);                                                                      \
    }
