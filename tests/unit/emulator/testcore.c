/* A tiny libretro core for the tests. Its "ROM" is a few bytes:
 *   [0] pixel format: 0 0RGB1555, 1 XRGB8888, 2 RGB565
 *   [1] 'N': the core has no state to save; 'S': loading tries to open a socket and to
 *       start a process, and fails when either works
 * The game is a frame counter and a running hash of every input word the frontend gives; the
 * first row shows red, green, blue and white, the rest a pattern of the hash. */
#include <libretro-common/libretro.h>

#include <stdint.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#define W 64
#define H 48

/* The frontend has to set these before the first retro_run, which calls them without a check. env
   is needed earlier, when retro_load_game asks for format 1 or 2. */
static retro_environment_t env;
static retro_video_refresh_t video;
static retro_audio_sample_batch_t audio;
static retro_input_poll_t poll_cb;
static retro_input_state_t input;
/* format and stateless come from the ROM and are not part of the state, so loading a state leaves
   them as they were. */
static int format;
static int stateless;

/* All that changes from frame to frame is in this struct and it holds no pointers, so a plain copy
   saves or restores the game. With pad it is 4 + 4 + 1024 = 1032 bytes. */
static struct
{
    uint32_t frame;
    uint32_t hash;
    uint8_t pad[1024];
} st;

/* The callbacks get pointers to these buffers, and each run overwrites them. Only one of the two
   picture buffers is used, depending on the format. */
static uint32_t buf32[W * H];
static uint16_t buf16[W * H];
static int16_t sound[2 * 735];

unsigned retro_api_version(void) { return RETRO_API_VERSION; }
void retro_set_environment(retro_environment_t cb) { env = cb; }
void retro_set_video_refresh(retro_video_refresh_t cb) { video = cb; }
void retro_set_audio_sample(retro_audio_sample_t cb) { (void)cb; }
void retro_set_audio_sample_batch(retro_audio_sample_batch_t cb) { audio = cb; }
void retro_set_input_poll(retro_input_poll_t cb) { poll_cb = cb; }
void retro_set_input_state(retro_input_state_t cb) { input = cb; }
void retro_init(void) {}
void retro_deinit(void) {}
void retro_set_controller_port_device(unsigned port, unsigned device)
{
    (void)port;
    (void)device;
}
void retro_reset(void) { memset(&st, 0, sizeof(st)); }
void retro_get_system_info(struct retro_system_info* info)
{
    memset(info, 0, sizeof(*info));
    info->library_name = "zt test core";
    info->library_version = "1";
    info->valid_extensions = "rom";
}
void retro_get_system_av_info(struct retro_system_av_info* info)
{
    memset(info, 0, sizeof(*info));
    info->geometry.base_width = W;
    info->geometry.base_height = H;
    info->geometry.max_width = W;
    info->geometry.max_height = H;
    /* 44100 samples a second at 60 frames a second make 735 a frame, the number retro_run sends. */
    info->timing.fps = 60;
    info->timing.sample_rate = 44100;
}

bool retro_load_game(const struct retro_game_info* game)
{
    /* Both control bytes are read below, so a ROM of one byte is refused. */
    if (!game || !game->data || game->size < 2)
        return false;
    const uint8_t* rom = game->data;
    format = rom[0];
    stateless = rom[1] == 'N';
    if (rom[1] == 'S') {
        int s = socket(AF_INET, SOCK_STREAM, 0);
        if (s >= 0)
            return false;
        pid_t p = fork();
        /* The child leaves at once with _exit, which skips the exit handlers it inherited from the
           host; the parent collects it and then refuses the game. */
        if (p == 0)
            _exit(0);
        if (p > 0) {
            waitpid(p, 0, 0);
            return false;
        }
    }
    enum retro_pixel_format f = format == 1   ? RETRO_PIXEL_FORMAT_XRGB8888
                                : format == 2 ? RETRO_PIXEL_FORMAT_RGB565
                                              : RETRO_PIXEL_FORMAT_0RGB1555;
    /* 0RGB1555 is the libretro default and needs no request. For the others a refusal ends the
       load, as the frontend would misread the picture. */
    if (format != 0 && !env(RETRO_ENVIRONMENT_SET_PIXEL_FORMAT, &f))
        return false;
    memset(&st, 0, sizeof(st));
    return true;
}
bool retro_load_game_special(unsigned t, const struct retro_game_info* g, size_t n)
{
    (void)t;
    (void)g;
    (void)n;
    return false;
}
void retro_unload_game(void) {}
unsigned retro_get_region(void) { return RETRO_REGION_NTSC; }
void* retro_get_memory_data(unsigned id)
{
    (void)id;
    return 0;
}
size_t retro_get_memory_size(unsigned id)
{
    (void)id;
    return 0;
}
void retro_cheat_reset(void) {}
void retro_cheat_set(unsigned i, bool e, const char* c)
{
    (void)i;
    (void)e;
    (void)c;
}

/* The mask wraps the index, so 5 gives green like 1, and values made negative by the cast in
   retro_run stay in the table. */
static uint32_t rgb(int i)
{
    static const uint32_t palette[4] = {0xff0000, 0x00ff00, 0x0000ff, 0xffffff};
    return palette[i & 3];
}

/* Stores a 0xRRGGBB colour in the chosen format, dropping the low bits of each channel. Green
   0x00ff00 becomes 0x07e0 in RGB565, with six bits of green, and 0x03e0 in 0RGB1555, with five. */
static void put(int x, int y, uint32_t c)
{
    const uint32_t r = (c >> 16) & 0xff, g = (c >> 8) & 0xff, b = c & 0xff;
    if (format == 1)
        buf32[y * W + x] = c;
    else if (format == 2)
        buf16[y * W + x] = (uint16_t)(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
    else
        buf16[y * W + x] = (uint16_t)(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
}

void retro_run(void)
{
    /* libretro wants the poll before the buttons are read in a frame. */
    poll_cb();
    /* Port 0 fills bits 0 to 15 and port 1 bits 16 to 31, so button 3 on port 1 sets bit 19. */
    uint32_t word = 0;
    for (unsigned port = 0; port < 2; ++port)
        for (unsigned id = 0; id < 16; ++id)
            if (input(port, RETRO_DEVICE_JOYPAD, 0, id))
                word |= 1u << (port * 16 + id);
    /* The added 1 lets the hash move even when no button is held: from 0, two empty words give 1
       and then 32. The factor makes the order of the words count; overflow wraps, as the type is
       unsigned. */
    st.hash = st.hash * 31u + word + 1u;
    st.frame++;
    for (int x = 0; x < W; ++x)
        put(x, 0, rgb(x / 16));
    /* Starts at row 1 to leave the colour bands alone. The shift of 0 to 15 and the two bits rgb()
       keeps bring bits 0 to 16 of the hash into the picture. */
    for (int y = 1; y < H; ++y)
        for (int x = 0; x < W; ++x)
            put(x, y, rgb((int)((st.hash >> ((x + y) & 15)) ^ (uint32_t)x)));
    /* The last argument is the length of a row in bytes: 256 for four-byte pixels, 128 for
       two-byte ones. */
    if (format == 1)
        video(buf32, W, H, W * 4);
    else
        video(buf16, W, H, W * 2);
    /* The mask keeps the value within a positive int16_t; frame 32768 starts again at 0. */
    for (int i = 0; i < 735; ++i)
        sound[2 * i] = sound[2 * i + 1] = (int16_t)(st.frame & 0x7fff);
    /* The batch is counted in stereo pairs, so 735 stands for 1470 values. */
    audio(sound, 735);
}

size_t retro_serialize_size(void) { return stateless ? 0 : sizeof(st); }
bool retro_serialize(void* data, size_t size)
{
    if (stateless || size < sizeof(st))
        return false;
    memcpy(data, &st, sizeof(st));
    return true;
}
bool retro_unserialize(const void* data, size_t size)
{
    /* A longer buffer is accepted and its tail ignored; a shorter one would be read past its end. */
    if (stateless || size < sizeof(st))
        return false;
    memcpy(&st, data, sizeof(st));
    return true;
}
