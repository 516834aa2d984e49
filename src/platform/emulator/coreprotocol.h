#pragma once

// The messages between the client (CoreHost) and zt-corehost, over a stream socket pair. Plain
// C++ so the host links nothing but the C library, zlib and the core.
//
// Every message is a header (type, payload length, both 32-bit, host order: the two ends are one
// machine) and its payload; file descriptors travel with the header's first byte. Each request
// gets exactly one answer whose first payload byte is Ok or a failure code; a host that breaks the
// framing or exceeds a limit is ended by the client.
//
//   Load      fds: core (sealed memfd), ROM (sealed memfd); payload: LoadRequest, then the text of
//             the region letter. Answer: LoadAnswer and one fd: the frame buffer (memfd of
//             maxWidth * maxHeight * 4 bytes, 0xffRRGGBB pixels).
//   Tick      payload: the 32-bit input word. Answer: TickAnswer, then `frames` stereo 16-bit samples.
//   Save      Answer: the state, zlib-compressed (empty when the core gives none).
//   LoadState payload: a zlib stream. Answer: Ok, or Refused when it does not inflate to the core's
//             state size exactly (the game goes on).
//   Mute      payload: one byte. Answer: Ok. A muted host returns no samples.

#include <cstdint>

namespace coreproto {

enum Type : uint32_t { Load = 1, Tick = 2, Save = 3, LoadState = 4, Mute = 5 };
enum Code : uint8_t { Ok = 0, Refused = 1, BadCore = 2, BadGame = 3, BadRequest = 4 };

constexpr uint32_t kMaxPayload = 20u * 1024 * 1024; // a compressed state or an answer's samples
constexpr uint32_t kMaxRom = 16u * 1024 * 1024 - 1; // one RTMP message carries a ROM
constexpr uint32_t kMaxCore = 64u * 1024 * 1024;
constexpr uint32_t kMaxState = 16u * 1024 * 1024; // a core reporting more is refused at load
constexpr int kMaxButtons = 12; // per player; the word holds two players
constexpr int kMaxSide = 4096; // frame width and height
constexpr int kHostFd = 3; // the host's end of the pair

struct Header
{
    uint32_t type;
    uint32_t length;
};

struct LoadRequest
{
    uint8_t ntsc;
    uint8_t buttonCount;
    int8_t buttons[kMaxButtons]; // libretro joypad id of input bit i (of each player's half)
};

struct LoadAnswer
{
    uint8_t code;
    uint8_t pad[3];
    uint32_t width; // base geometry
    uint32_t height;
    uint32_t maxWidth;
    uint32_t maxHeight;
    uint32_t stateSize;
    double fps;
    double sampleRate;
};

struct TickAnswer
{
    uint8_t code;
    uint8_t pad[3];
    uint32_t width; // of this frame, in the frame buffer with a stride of width * 4
    uint32_t height;
    uint32_t frames; // sample frames that follow
};

} // namespace coreproto
