// zt-corehost: runs one libretro core for the client, apart from it, over the socket pair on fd 3
// (messages in coreprotocol.h). The core comes as a sealed memfd and is loaded from it; before
// that the process forbids itself new sockets, new programs and new processes (seccomp), so
// a core can compute and draw but not reach out. It is kept deterministic: fixed core options,
// an empty private folder as system and save folder, no performance counters or frame-time
// callback, and nothing but the client's words as input.

#include "platform/emulator/coreprotocol.h"

#include <libretro-common/libretro.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

using namespace coreproto;

namespace {

constexpr int kFd = kHostFd;

// --- messages -------------------------------------------------------------------------------

bool readFull(void* buf, size_t n)
{
    auto* p = static_cast<char*>(buf);
    while (n > 0) {
        const ssize_t r = ::read(kFd, p, n);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        p += r;
        n -= size_t(r);
    }
    return true;
}

// Counterpart of readFull for sending. MSG_NOSIGNAL turns a closed peer into an error return
// instead of SIGPIPE.
bool writeFull(const void* buf, size_t n)
{
    auto* p = static_cast<const char*>(buf);
    while (n > 0) {
        const ssize_t r = ::send(kFd, p, n, MSG_NOSIGNAL);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        p += r;
        n -= size_t(r);
    }
    return true;
}

// The header, with the descriptors that came with its first byte.
bool readHeader(Header* h, std::vector<int>* fds)
{
    // Room for four descriptors, while a Load needs two; load checks the exact count.
    char control[CMSG_SPACE(sizeof(int) * 4)];
    iovec iov{h, sizeof(*h)};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof(control);
    ssize_t r;
    do {
        // The descriptors ride on the first byte, so this one recvmsg collects them, even when it
        // returns only part of the header. They are marked close-on-exec on arrival and belong to
        // the caller, which closes them after answering.
        r = ::recvmsg(kFd, &msg, MSG_CMSG_CLOEXEC);
    } while (r < 0 && errno == EINTR);
    if (r <= 0)
        return false;
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS) {
            // The data length without the control header gives the count: two descriptors are 8
            // bytes, 8 / 4 = 2. They are copied out with memcpy because CMSG_DATA is not promised
            // to be aligned for int.
            const size_t n = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (size_t i = 0; i < n; ++i) {
                int fd;
                std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof(int));
                fds->push_back(fd);
            }
        }
    }
    // A short first read is completed with plain reads. With 3 of the 8 header bytes in, readFull
    // fetches the other 5.
    if (size_t(r) < sizeof(*h))
        return readFull(reinterpret_cast<char*>(h) + r, sizeof(*h) - size_t(r));
    return true;
}

// Sends the header, with fd attached if it is not negative, then the payload in two pieces, so
// that a fixed struct and a long buffer need not be joined first. The length in the header is the
// sum of both. The descriptor is duplicated by the kernel for the receiver, so the caller still
// owns its own.
bool answer(uint32_t type, const void* a, size_t an, const void* b = nullptr, size_t bn = 0, int fd = -1)
{
    Header h{type, uint32_t(an + bn)};
    iovec iov{&h, sizeof(h)};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    char control[CMSG_SPACE(sizeof(int))];
    if (fd >= 0) {
        msg.msg_control = control;
        msg.msg_controllen = sizeof(control);
        cmsghdr* c = CMSG_FIRSTHDR(&msg);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(c), &fd, sizeof(int));
    }
    ssize_t r;
    do {
        r = ::sendmsg(kFd, &msg, MSG_NOSIGNAL);
    } while (r < 0 && errno == EINTR);
    // A partly sent header counts as failure; it is not resumed, and main ends the host.
    if (r != ssize_t(sizeof(h)))
        return false;
    return writeFull(a, an) && (bn == 0 || writeFull(b, bn));
}

// The one-byte form of an answer, for requests that return nothing but their code.
bool answerCode(uint32_t type, Code code)
{
    const uint8_t c = code;
    return answer(type, &c, 1);
}

// --- confinement ----------------------------------------------------------------------------

// New sockets, new programs and new processes fail with EPERM; threads stay allowed (clone
// with CLONE_THREAD); clone3 reports ENOSYS, so the C library falls back to clone.
bool confine()
{
    // The kernel lets an unprivileged process install a filter only after this flag is set, so it
    // must come before PR_SET_SECCOMP.
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return false;
// Two instructions: on a match the jump falls through to the EPERM return, otherwise it skips that
// one and reaches the next test.
#define DENY(nr) BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, (nr), 0, 1), BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM)
    // The architecture is tested first, since system call numbers mean something only within one.
    // Jump offsets count instructions to skip, so inserting a line inside a jumped block means
    // changing them: a call other than clone skips 3 and lands on ALLOW. The clone test replaces
    // the loaded number with the flags argument, so further number tests must stand before it.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        // x32 system calls carry this bit; none is needed.
        BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 0x40000000, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
        DENY(__NR_socket),
        DENY(__NR_socketpair),
        DENY(__NR_connect),
        DENY(__NR_bind),
        DENY(__NR_listen),
        DENY(__NR_accept),
        DENY(__NR_accept4),
        DENY(__NR_execve),
        DENY(__NR_execveat),
        DENY(__NR_fork),
        DENY(__NR_vfork),
        DENY(__NR_ptrace),
        DENY(__NR_process_vm_writev),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone3, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, CLONE_THREAD, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
#undef DENY
    sock_fprog prog{static_cast<unsigned short>(sizeof(filter) / sizeof(filter[0])), filter};
    return ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog) == 0;
}

// --- the core -------------------------------------------------------------------------------

struct Core
{
    // Also marks that a core has been opened: load refuses a second one, and main answers Tick,
    // Save and LoadState with BadRequest while it is null.
    void* handle = nullptr;
    void (*init)() = nullptr;
    void (*deinit)() = nullptr;
    void (*setEnvironment)(retro_environment_t) = nullptr;
    void (*setVideo)(retro_video_refresh_t) = nullptr;
    void (*setAudio)(retro_audio_sample_t) = nullptr;
    void (*setAudioBatch)(retro_audio_sample_batch_t) = nullptr;
    void (*setInputPoll)(retro_input_poll_t) = nullptr;
    void (*setInputState)(retro_input_state_t) = nullptr;
    void (*getAvInfo)(retro_system_av_info*) = nullptr;
    void (*getSystemInfo)(retro_system_info*) = nullptr;
    void (*setControllerPortDevice)(unsigned, unsigned) = nullptr;
    bool (*loadGame)(const retro_game_info*) = nullptr;
    void (*run)() = nullptr;
    size_t (*serializeSize)() = nullptr;
    bool (*serialize)(void*, size_t) = nullptr;
    bool (*unserialize)(const void*, size_t) = nullptr;
};

// The libretro callbacks carry no user pointer, so what they share with load and main lives in
// globals. One process holds one core, and main handles one request at a time.
Core g_core;
// 0RGB1555 is the libretro default for a core that sets no format.
retro_pixel_format g_format = RETRO_PIXEL_FORMAT_0RGB1555;
std::string g_folder;
// The shared mapping the client reads, sized for g_maxW by g_maxH pixels. g_w and g_h are the size
// of the picture now in it.
uint32_t* g_frame = nullptr;
uint32_t g_maxW = 0, g_maxH = 0, g_w = 0, g_h = 0;
std::vector<int16_t> g_samples;
// Input of the current tick: bits 0 to 11 are player one, bits 12 to 23 player two.
uint32_t g_word = 0;
int8_t g_buttons[kMaxButtons];
int g_buttonCount = 0;
bool g_muted = false;
// State size reported at load; loadState uses it as a lower bound for its limit.
size_t g_stateSize = 0;
// Kept for the life of the process, so a core that holds on to the data pointer still finds the
// bytes.
std::vector<char> g_rom;
// Stays empty unless the core wants its game as a file; main removes that file at the end.
std::string g_romPath;

// Looks up one function of the core and returns false when it is absent, so that load can chain
// the lookups and stop at the first gap.
template<typename T>
bool sym(T* out, const char* name)
{
    *out = reinterpret_cast<T>(::dlsym(g_core.handle, name));
    return *out != nullptr;
}

// The core's questions to its frontend. True means handled, false means not supported, and a core
// then falls back on its own behaviour.
bool environment(unsigned cmd, void* data)
{
    switch (cmd) {
    case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT: {
        const auto f = *static_cast<const retro_pixel_format*>(data);
        // These are the three formats videoRefresh can convert.
        if (f != RETRO_PIXEL_FORMAT_0RGB1555 && f != RETRO_PIXEL_FORMAT_XRGB8888 && f != RETRO_PIXEL_FORMAT_RGB565)
            return false;
        g_format = f;
        return true;
    }
    // The core receives a pointer into g_folder, which holds because main sets the string once,
    // before a core is loaded.
    case RETRO_ENVIRONMENT_GET_SYSTEM_DIRECTORY:
    case RETRO_ENVIRONMENT_GET_SAVE_DIRECTORY:
        *static_cast<const char**>(data) = g_folder.c_str();
        return true;
    // Permits the core to pass a null picture for an unchanged frame, which videoRefresh handles.
    case RETRO_ENVIRONMENT_GET_CAN_DUPE:
        *static_cast<bool*>(data) = true;
        return true;
    case RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE:
        *static_cast<bool*>(data) = false;
        return true;
    case RETRO_ENVIRONMENT_GET_VARIABLE:
        // Every option keeps the core's own default, the same on every client.
        return false;
    // Accepted without storing anything. A geometry change needs no action, as videoRefresh takes
    // the size from its own arguments, within the maxima fixed at load.
    case RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS:
    case RETRO_ENVIRONMENT_SET_VARIABLES:
    case RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME:
    case RETRO_ENVIRONMENT_SET_PERFORMANCE_LEVEL:
    case RETRO_ENVIRONMENT_SET_CONTROLLER_INFO:
    case RETRO_ENVIRONMENT_SET_MEMORY_MAPS:
    case RETRO_ENVIRONMENT_SET_SUBSYSTEM_INFO:
    case RETRO_ENVIRONMENT_SET_SERIALIZATION_QUIRKS:
    case RETRO_ENVIRONMENT_SET_GEOMETRY:
        return true;
    default:
        // Log, performance counters, frame time, rumble, camera, location, VFS and the rest:
        // not offered.
        return false;
    }
}

// Converts the core's picture to opaque 0xffRRGGBB in the shared buffer. Source rows are pitch
// bytes apart and may carry padding; output rows are packed, width pixels apart, so the client
// must use the size in the same TickAnswer to read them.
void videoRefresh(const void* data, unsigned width, unsigned height, size_t pitch)
{
    if (!data) // a duplicated frame: the buffer keeps the last one
        return;
    // The buffer was sized once in load, so a larger picture would run past its end. It is
    // dropped, and the previous picture and size stay.
    if (width > g_maxW || height > g_maxH || width == 0 || height == 0)
        return;
    g_w = width;
    g_h = height;
    const auto* src = static_cast<const uint8_t*>(data);
    for (unsigned y = 0; y < height; ++y) {
        uint32_t* out = g_frame + size_t(y) * width;
        const uint8_t* row = src + size_t(y) * pitch;
        switch (g_format) {
        case RETRO_PIXEL_FORMAT_XRGB8888:
            for (unsigned x = 0; x < width; ++x) {
                uint32_t p;
                // memcpy because neither the data pointer nor the pitch promises alignment.
                std::memcpy(&p, row + x * 4, 4);
                out[x] = 0xff000000u | (p & 0xffffffu);
            }
            break;
        case RETRO_PIXEL_FORMAT_RGB565:
            for (unsigned x = 0; x < width; ++x) {
                uint16_t p;
                std::memcpy(&p, row + x * 2, 2);
                // The top bits are repeated at the bottom so that full intensity reaches 255: red
                // 31 gives 248 | 7 = 255, green 63 gives 252 | 3 = 255. A plain shift would stop
                // at 248 and 252.
                const uint32_t r = (p >> 11) & 0x1f, g = (p >> 5) & 0x3f, b = p & 0x1f;
                out[x] = 0xff000000u | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
            }
            break;
        // 0RGB1555, five bits per channel with the top bit ignored. A red of 16 becomes 128 | 4 =
        // 132.
        default:
            for (unsigned x = 0; x < width; ++x) {
                uint16_t p;
                std::memcpy(&p, row + x * 2, 2);
                const uint32_t r = (p >> 10) & 0x1f, g = (p >> 5) & 0x1f, b = p & 0x1f;
                out[x] = 0xff000000u | ((r << 3 | r >> 2) << 16) | ((g << 3 | g >> 2) << 8) | (b << 3 | b >> 2);
            }
            break;
        }
    }
}

constexpr size_t kMaxTickFrames = 48000; // one second of stereo frames per tick is plenty
// Collects the sound of the running tick. One frame is a left and a right value, hence size() / 2
// and frames * 2.
size_t audioBatch(const int16_t* data, size_t frames)
{
    // A batch that would pass the limit is dropped whole: with 47900 frames held, 100 more fit and
    // 200 do not. At the limit an answer carries 192000 bytes of sound, far below kMaxPayload.
    if (!g_muted && g_samples.size() / 2 + frames <= kMaxTickFrames)
        g_samples.insert(g_samples.end(), data, data + frames * 2);
    // Reports the whole batch as consumed even when it was dropped or muted, so the core has
    // nothing left to resend and sees the same result whether muted or not.
    return frames;
}

void audioSample(int16_t left, int16_t right)
{
    const int16_t s[2] = {left, right};
    audioBatch(s, 1);
}

// Nothing to poll: main sets g_word before the core runs and it stays fixed for that tick.
void inputPoll() {}

// Answers from g_word through the button table of the load request. Other ports, devices and
// indexes read as not pressed.
int16_t inputState(unsigned port, unsigned device, unsigned index, unsigned id)
{
    if (port > 1 || index != 0 || (device != RETRO_DEVICE_JOYPAD))
        return 0;
    // Port 1 reads from bit 12: a word of 0x1000 is bit 0 of player two and nothing for player
    // one.
    const uint32_t half = (g_word >> (port * 12)) & 0xfffu;
    // The core asks for the whole pad at once, one result bit per joypad id. If g_buttons[0] is 4,
    // input bit 0 sets 0x10.
    if (id == RETRO_DEVICE_ID_JOYPAD_MASK) {
        int16_t mask = 0;
        for (int i = 0; i < g_buttonCount; ++i)
            if (half & (1u << i))
                mask = int16_t(mask | (1 << g_buttons[i]));
        return mask;
    }
    // Two input bits may name the same id; either one pressed is enough.
    for (int i = 0; i < g_buttonCount; ++i)
        if (unsigned(g_buttons[i]) == id && (half & (1u << i)))
            return 1;
    return 0;
}

// With these four seals neither the size nor the bytes can change any more, nor can the seals, so
// what is checked here is what gets loaded.
bool sealed(int fd)
{
    const int want = F_SEAL_SEAL | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;
    const int seals = ::fcntl(fd, F_GET_SEALS);
    // The sign test matters: fcntl gives -1 for a descriptor without seal support, and -1 has
    // every wanted bit set.
    return seals >= 0 && (seals & want) == want;
}

// Reads a file of at most cap bytes into memory. The size is checked before the allocation, and an
// empty file gives an empty vector and true.
bool readAllFd(int fd, std::vector<char>* out, size_t cap)
{
    struct stat st;
    if (::fstat(fd, &st) != 0 || st.st_size < 0 || size_t(st.st_size) > cap)
        return false;
    out->resize(size_t(st.st_size));
    size_t done = 0;
    while (done < out->size()) {
        // pread works from an explicit offset, so the position the sender left in the shared file
        // description does not matter.
        const ssize_t r = ::pread(fd, out->data() + done, out->size() - done, off_t(done));
        if (r <= 0)
            return false;
        done += size_t(r);
    }
    return true;
}

bool writeFile(const std::string& path, const std::vector<char>& data)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t r = ::write(fd, data.data() + done, data.size() - done);
        if (r <= 0) {
            ::close(fd);
            return false;
        }
        done += size_t(r);
    }
    // A write error can surface as late as close, so its result counts too.
    return ::close(fd) == 0;
}

// Takes a request from descriptors to a running game: check, open the core, connect the callbacks,
// load the game, size the frame buffer, fill the answer. The incoming descriptors remain main's to
// close. On Ok the caller also owns *frameFd; the answer's fields besides the code are filled only
// then.
Code load(const std::vector<int>& fds, const std::vector<char>& payload, LoadAnswer* a, int* frameFd)
{
    if (g_core.handle || fds.size() != 2 || payload.size() < sizeof(LoadRequest))
        return BadRequest;
    LoadRequest req;
    std::memcpy(&req, payload.data(), sizeof(req));
    if (req.buttonCount > kMaxButtons)
        return BadRequest;
    g_buttonCount = req.buttonCount;
    for (int i = 0; i < g_buttonCount; ++i) {
        // Ids must lie in 0 to 15 because inputState shifts by them into a 16-bit mask.
        if (req.buttons[i] < 0 || req.buttons[i] > 15)
            return BadRequest;
        g_buttons[i] = req.buttons[i];
    }
    struct stat st;
    // The core is only measured, not read, since dlopen maps it from the descriptor itself.
    if (!sealed(fds[0]) || ::fstat(fds[0], &st) != 0 || size_t(st.st_size) > kMaxCore)
        return BadCore;
    if (!sealed(fds[1]) || !readAllFd(fds[1], &g_rom, kMaxRom))
        return BadGame;

    // dlopen wants a path, and descriptor 5 is reachable as /proc/self/fd/5, so the core needs no
    // file on disk.
    const std::string corePath = "/proc/self/fd/" + std::to_string(fds[0]);
    // RTLD_NOW makes an unresolved symbol fail here, as BadCore, rather than in the middle of a
    // frame.
    g_core.handle = ::dlopen(corePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!g_core.handle)
        return BadCore;
    if (!sym(&g_core.init, "retro_init") || !sym(&g_core.deinit, "retro_deinit")
        || !sym(&g_core.setEnvironment, "retro_set_environment") || !sym(&g_core.setVideo, "retro_set_video_refresh")
        || !sym(&g_core.setAudio, "retro_set_audio_sample") || !sym(&g_core.setAudioBatch, "retro_set_audio_sample_batch")
        || !sym(&g_core.setInputPoll, "retro_set_input_poll") || !sym(&g_core.setInputState, "retro_set_input_state")
        || !sym(&g_core.getAvInfo, "retro_get_system_av_info") || !sym(&g_core.getSystemInfo, "retro_get_system_info")
        || !sym(&g_core.setControllerPortDevice, "retro_set_controller_port_device") || !sym(&g_core.loadGame, "retro_load_game")
        || !sym(&g_core.run, "retro_run") || !sym(&g_core.serializeSize, "retro_serialize_size")
        || !sym(&g_core.serialize, "retro_serialize") || !sym(&g_core.unserialize, "retro_unserialize"))
        return BadCore;
    unsigned (*apiVersion)() = nullptr;
    if (!sym(&apiVersion, "retro_api_version") || apiVersion() != RETRO_API_VERSION)
        return BadCore;

    // libretro requires the environment callback before retro_init, as cores may query it from
    // there. The other callbacks must be in place before the first run.
    g_core.setEnvironment(environment);
    g_core.init();
    g_core.setVideo(videoRefresh);
    g_core.setAudio(audioSample);
    g_core.setAudioBatch(audioBatch);
    g_core.setInputPoll(inputPoll);
    g_core.setInputState(inputState);

    retro_system_info sys{};
    g_core.getSystemInfo(&sys);
    retro_game_info game{};
    std::string region(payload.begin() + sizeof(LoadRequest), payload.end());
    // Some cores open the game themselves and need a real file; it goes into the private folder.
    // Others get the bytes in memory and a bare name.
    if (sys.need_fullpath) {
        g_romPath = g_folder + "/game.rom";
        if (!writeFile(g_romPath, g_rom))
            return BadGame;
        game.path = g_romPath.c_str();
    } else {
        game.path = "game.rom";
        game.data = g_rom.data();
        game.size = g_rom.size();
    }
    (void)req.ntsc; // the cores read the video standard from the ROM itself
    if (!g_core.loadGame(&game))
        return BadGame;
    g_core.setControllerPortDevice(0, RETRO_DEVICE_JOYPAD);
    g_core.setControllerPortDevice(1, RETRO_DEVICE_JOYPAD);

    // The geometry and timing are valid only once a game is loaded.
    retro_system_av_info av{};
    g_core.getAvInfo(&av);
    // A missing maximum falls back to the base size, and one below the base is raised to it: a
    // base of 256 with a maximum of 0 or 200 gives 256. The base picture therefore fits the
    // buffer.
    g_maxW = av.geometry.max_width ? av.geometry.max_width : av.geometry.base_width;
    g_maxH = av.geometry.max_height ? av.geometry.max_height : av.geometry.base_height;
    if (g_maxW < av.geometry.base_width)
        g_maxW = av.geometry.base_width;
    if (g_maxH < av.geometry.base_height)
        g_maxH = av.geometry.base_height;
    // At the side limit of 4096 the buffer takes 4096 * 4096 * 4 bytes, 64 MiB.
    if (g_maxW == 0 || g_maxH == 0 || g_maxW > kMaxSide || g_maxH > kMaxSide)
        return BadGame;
    // Zero is accepted here: the game can run with a core that has no states.
    g_stateSize = g_core.serializeSize();
    if (g_stateSize > kMaxState)
        return BadCore;

    // The buffer is sized for the largest picture, so it need not be remapped when the size
    // changes: 256 by 224 takes 229376 bytes.
    const size_t bytes = size_t(g_maxW) * g_maxH * 4;
    const int fd = ::memfd_create("zt-frame", MFD_CLOEXEC);
    if (fd < 0 || ::ftruncate(fd, off_t(bytes)) != 0)
        return BadGame;
    void* map = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED)
        return BadGame;
    g_frame = static_cast<uint32_t*>(map);
    // Fresh memfd pages are zero, which is fully transparent in ARGB; the fill makes them opaque
    // black.
    for (size_t i = 0; i < bytes / 4; ++i)
        g_frame[i] = 0xff000000u;
    // The size reported until the core draws its first picture.
    g_w = av.geometry.base_width;
    g_h = av.geometry.base_height;

    a->width = av.geometry.base_width;
    a->height = av.geometry.base_height;
    a->maxWidth = g_maxW;
    a->maxHeight = g_maxH;
    a->stateSize = uint32_t(g_stateSize);
    a->fps = av.timing.fps;
    a->sampleRate = av.timing.sample_rate;
    *frameFd = fd;
    return Ok;
}

// True with an empty out means the core gave no state, which main sends as Ok without data. False
// is left for a failed compression.
bool save(std::vector<unsigned char>* out)
{
    // Asked again for this save, because the size may differ from the one at load.
    const size_t n = g_core.serializeSize();
    if (n == 0 || n > kMaxState)
        return true; // nothing to give
    std::vector<unsigned char> raw(n);
    if (!g_core.serialize(raw.data(), n))
        return true;
    // compressBound is the worst case, so compress2 has room even for data that does not shrink;
    // len then holds the real length and out is cut to it.
    uLongf len = compressBound(uLong(n));
    out->resize(len);
    if (compress2(out->data(), &len, raw.data(), uLong(n), Z_BEST_SPEED) != Z_OK)
        return false;
    out->resize(len);
    return true;
}

// Inflates at most the core's state size (the larger of what it reported at load and now: a
// core's states may vary in size); a stream that is longer or broken is refused.
Code loadState(const std::vector<char>& zipped)
{
    const size_t want = std::max(g_core.serializeSize(), g_stateSize);
    if (want == 0 || want > kMaxState || zipped.empty())
        return Refused;
    // The spare byte reveals a stream that is too long. With want at 100, one that inflates to 101
    // bytes gives got = 101 and is refused, and a longer one runs out of room before Z_STREAM_END.
    // A shorter state goes to the core, which decides.
    std::vector<unsigned char> raw(want + 1);
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return Refused;
    // zlib declares its input pointer without const by default, but inflate does not write through
    // it.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zipped.data()));
    z.avail_in = uInt(zipped.size());
    z.next_out = raw.data();
    z.avail_out = uInt(raw.size());
    // The whole input and output are supplied at once, so a complete stream ends in this single
    // call and any other result is a refusal.
    const int r = inflate(&z, Z_FINISH);
    const size_t got = raw.size() - z.avail_out;
    inflateEnd(&z);
    if (r != Z_STREAM_END || got == 0 || got > want)
        return Refused;
    return g_core.unserialize(raw.data(), got) ? Ok : Refused;
}

} // namespace

int main()
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have ended before the death signal was requested, and then it would not come;
    // a parent id of 1 shows that the process was already handed to init.
    if (::getppid() == 1)
        return 1;
    ::signal(SIGPIPE, SIG_IGN);
    // A writable array, since mkdtemp replaces the X characters in place.
    char folder[] = "/tmp/zt-corehost-XXXXXX";
    if (!::mkdtemp(folder))
        return 1;
    g_folder = folder;
    // Comes before the first message is read, so even the load-time code of a core runs under the
    // filter.
    if (!confine())
        return 1;

    std::vector<char> payload;
    // One request, one answer, in order. When the client closes its end, readHeader fails and the
    // loop falls through to the cleanup.
    for (;;) {
        Header h{};
        std::vector<int> fds;
        // The length is checked before the resize, so a bad header cannot cause a huge allocation.
        if (!readHeader(&h, &fds) || h.length > kMaxPayload)
            break;
        payload.resize(h.length);
        if (h.length && !readFull(payload.data(), h.length))
            break;
        bool ok = true;
        switch (h.type) {
        case Load: {
            LoadAnswer a{};
            int frameFd = -1;
            a.code = load(fds, payload, &a, &frameFd);
            // The frame descriptor goes out on success alone. Closing the local copy afterwards
            // leaves the mapping behind g_frame and the client's duplicate intact.
            ok = answer(Load, &a, sizeof(a), nullptr, 0, a.code == Ok ? frameFd : -1);
            if (frameFd >= 0)
                ::close(frameFd);
            break;
        }
        case Tick: {
            TickAnswer a{};
            // The payload must be exactly the four bytes of the input word.
            if (!g_core.handle || payload.size() != 4) {
                a.code = BadRequest;
                ok = answer(Tick, &a, sizeof(a));
                break;
            }
            // The word is set and the old samples cleared before run, because the callbacks use
            // both while it executes.
            std::memcpy(&g_word, payload.data(), 4);
            g_samples.clear();
            g_core.run();
            // If the core repeated or skipped its picture, this is still the size of the last one
            // drawn.
            a.width = g_w;
            a.height = g_h;
            a.frames = uint32_t(g_samples.size() / 2);
            // size() counts 16-bit values, two bytes each: 735 frames are 1470 values and 2940
            // bytes.
            ok = answer(Tick, &a, sizeof(a), g_samples.data(), g_samples.size() * 2);
            break;
        }
        case Save: {
            std::vector<unsigned char> out;
            if (!g_core.handle || !save(&out)) {
                ok = answerCode(Save, BadRequest);
                break;
            }
            const uint8_t c = Ok;
            ok = answer(Save, &c, 1, out.data(), out.size());
            break;
        }
        case LoadState:
            ok = answerCode(LoadState, g_core.handle ? loadState(payload) : BadRequest);
            break;
        case Mute:
            // Accepted before a game is loaded too; it takes effect with the next samples. An
            // empty payload unmutes.
            g_muted = !payload.empty() && payload[0] != 0;
            ok = answerCode(Mute, Ok);
            break;
        default:
            // An unknown request still gets its answer, under its own type, and the loop
            // continues.
            ok = answerCode(h.type, BadRequest);
            break;
        }
        // Done for whichever request brought them. After a Load the core stays mapped without its
        // descriptor, and the ROM has been copied.
        for (int fd : fds)
            ::close(fd);
        // A failed answer means the socket is unusable or out of step, so the host ends.
        if (!ok)
            break;
    }
    // The ROM file has to go first, since rmdir removes only an empty folder.
    if (!g_romPath.empty())
        ::unlink(g_romPath.c_str());
    ::rmdir(g_folder.c_str());
    // The core is not unloaded: the process ends, which ends everything it started.
    _exit(0);
}
