/*
 * Stands between a libretro core and the test that drives it, with the global state as the meeting
 * point. open() finds the core's entry points and gives it the callbacks here; each runframe()
 * then makes one retro_run, in which the core calls back for input and hands over its picture. The
 * callbacks take their answers from state and write what they see into it, so a test sets fields
 * before a frame and reads others after. reset() replaces that state but leaves an open core
 * connected.
 */
#include "frontend.h"

#include "picture.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <vector>

// The core seeds the game from the clock; the tests give it a golden run's
// seed through this, exported to the core (see CMakeLists.txt).
extern "C" __attribute__((visibility("default"))) time_t time(time_t *t) {
    // Read from clock_gettime, since a call to time() here would come back to this function.
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    time_t value = frontend::state.clock != 0 ? time_t(frontend::state.clock) : now.tv_sec;
    if (t != nullptr)
        *t = value;
    return value;
}

namespace frontend {

State state;

namespace {

// RetroPad by role, as the README tells the player.
struct Role {
    unsigned id;
    int button;
};
// The second number is the bit in state.pad: START is 8, so a pad of 0x100 holds START alone.
const Role ROLES[] = {
    {RETRO_DEVICE_ID_JOYPAD_UP, 0},    {RETRO_DEVICE_ID_JOYPAD_DOWN, 4},
    {RETRO_DEVICE_ID_JOYPAD_LEFT, 12}, {RETRO_DEVICE_ID_JOYPAD_RIGHT, 13},
    {RETRO_DEVICE_ID_JOYPAD_X, 14},    {RETRO_DEVICE_ID_JOYPAD_B, 15},
    {RETRO_DEVICE_ID_JOYPAD_START, 8}, {RETRO_DEVICE_ID_JOYPAD_SELECT, 9},
    {RETRO_DEVICE_ID_JOYPAD_L, 10},    {RETRO_DEVICE_ID_JOYPAD_R, 11},
};

// A message longer than 1023 characters is cut. The line keeps whatever newline the core sent,
// which is why logtext() joins lines without adding one.
void logline(enum retro_log_level, const char *format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    state.log.push_back(line);
}

bool environment(unsigned cmd, void *data) {
    switch (cmd) {
    case RETRO_ENVIRONMENT_GET_LOG_INTERFACE:
        static_cast<retro_log_callback *>(data)->log = logline;
        return true;
    case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT:
        state.pixelformat = *static_cast<const retro_pixel_format *>(data);
        return true;
    case RETRO_ENVIRONMENT_GET_CAN_DUPE:
        *static_cast<bool *>(data) = state.candupe;
        return true;
    // The core gets a pointer into state's own string, good only until savedir is changed or
    // reset() replaces it.
    case RETRO_ENVIRONMENT_GET_SAVE_DIRECTORY:
        *static_cast<const char **>(data) = state.savedir.empty() ? nullptr : state.savedir.c_str();
        return !state.savedir.empty();
    case RETRO_ENVIRONMENT_GET_SYSTEM_DIRECTORY:
        *static_cast<const char **>(data) =
            state.systemdir.empty() ? nullptr : state.systemdir.c_str();
        return !state.systemdir.empty();
    case RETRO_ENVIRONMENT_SHUTDOWN:
        // Only noted here: the current retro_run finishes, and the caller's loop has to look at
        // the flag.
        state.shutdown = true;
        return true;
    case RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME:
    case RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS:
        return true;
    default:
        return false;
    }
}

void video(const void *data, unsigned width, unsigned height, size_t pitch) {
    if (data == nullptr) {
        // A null picture means "show the last one again", so frames does not grow and last stays
        // as it was.
        state.dupes++;
        return;
    }
    if (!state.keep) {
        // An empty entry keeps frames.size() equal to the number of pictures handed over, without
        // the cost of a CRC.
        state.frames.emplace_back();
        return;
    }
    const unsigned short *pixels = static_cast<const unsigned short *>(data);
    state.frames.push_back(crc(pixels, int(width), int(height), pitch));
    state.last.assign(width * height, 0);
    // The pitch is in bytes and may be more than width * 2, so rows are copied singly and last
    // holds no padding.
    for (unsigned y = 0; y < height; y++)
        std::memcpy(&state.last[y * width], reinterpret_cast<const char *>(data) + y * pitch,
                    width * 2);
}

void sample(int16_t, int16_t) {
    state.samples++;
}

size_t samples(const int16_t *, size_t frames) {
    state.samples += long(frames);
    return frames;
}

// onpoll runs before the count goes up, so the first poll is number 0, and the pad it sets is what
// input() reports next.
void poll() {
    if (state.onpoll)
        state.onpoll(state.polls);
    state.polls++;
    state.pollsinrun++;
}

int16_t input(unsigned port, unsigned device, unsigned index, unsigned id) {
    if (port != 0 || device != RETRO_DEVICE_JOYPAD || index != 0)
        return 0;
    int b = buttonof(id);
    // An id without a role gives -1, which must be ruled out before the shift.
    return b >= 0 && (state.pad >> b) & 1 ? 1 : 0;
}

template <typename F> void bind(void *handle, F *&to, const char *name) {
    to = reinterpret_cast<F *>(dlsym(handle, name));
    if (to == nullptr)
        throw std::runtime_error(std::string("the core has no ") + name);
}

} // namespace

std::string State::logtext() const {
    std::string out;
    for (const std::string &l : log)
        out += l;
    return out;
}

Core open(const std::string &path) {
    Core c;
    // RTLD_NOW makes an unresolved function fail here and not in the middle of a run.
    c.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (c.handle == nullptr)
        throw std::runtime_error(std::string("cannot load the core: ") + dlerror());
    bind(c.handle, c.set_environment, "retro_set_environment");
    bind(c.handle, c.set_video_refresh, "retro_set_video_refresh");
    bind(c.handle, c.set_audio_sample, "retro_set_audio_sample");
    bind(c.handle, c.set_audio_sample_batch, "retro_set_audio_sample_batch");
    bind(c.handle, c.set_input_poll, "retro_set_input_poll");
    bind(c.handle, c.set_input_state, "retro_set_input_state");
    bind(c.handle, c.init, "retro_init");
    bind(c.handle, c.deinit, "retro_deinit");
    bind(c.handle, c.api_version, "retro_api_version");
    bind(c.handle, c.get_system_info, "retro_get_system_info");
    bind(c.handle, c.get_system_av_info, "retro_get_system_av_info");
    bind(c.handle, c.load_game, "retro_load_game");
    bind(c.handle, c.unload_game, "retro_unload_game");
    bind(c.handle, c.run, "retro_run");
    bind(c.handle, c.reset, "retro_reset");
    // The environment callback must be in place before retro_init, which is left to the caller.
    c.set_environment(environment);
    c.set_video_refresh(video);
    c.set_audio_sample(sample);
    c.set_audio_sample_batch(samples);
    c.set_input_poll(poll);
    c.set_input_state(input);
    return c;
}

void close(Core &core) {
    if (core.handle != nullptr)
        dlclose(core.handle);
    // Cleared so that a second close does nothing; the entry points copied into core are dead from
    // here on.
    core.handle = nullptr;
}

void reset(const std::string &savedir, const std::string &systemdir) {
    // This also drops onpoll, the clock and the held pad, so set them after a reset, not before.
    state = State();
    state.savedir = savedir;
    state.systemdir = systemdir;
}

void runframe(Core &core) {
    state.pollsinrun = 0;
    core.run();
    state.runs++;
    if (state.pollsinrun > state.maxpollsinrun)
        state.maxpollsinrun = state.pollsinrun;
}

int buttonof(unsigned id) {
    for (const Role &r : ROLES)
        if (r.id == id)
            return r.button;
    return -1;
}

// One CRC runs on through all rows, leaving out any padding between them.
std::string crc(const unsigned short *pixels, int width, int height, size_t pitch) {
    // The picture's own CRC-32, the one the frame logs and the goldens use.
    unsigned long c = 0;
    std::vector<unsigned char> bytes(size_t(width) * 2);
    for (int y = 0; y < height; y++) {
        const unsigned short *row = reinterpret_cast<const unsigned short *>(
            reinterpret_cast<const char *>(pixels) + size_t(y) * pitch);
        for (int x = 0; x < width; x++) {
            // Split by value, not by memory order: 0x1234 goes in as 34 12 on any host.
            bytes[size_t(x) * 2] = static_cast<unsigned char>(row[x] & 0xFF);
            bytes[size_t(x) * 2 + 1] = static_cast<unsigned char>(row[x] >> 8);
        }
        c = updatecrc(c, bytes.data(), bytes.size());
    }
    char text[16];
    // Always eight digits, leading zeros kept, so 0x1f becomes 0000001f and compares equal as
    // text.
    std::snprintf(text, sizeof text, "%08lx", c & 0xFFFFFFFFul);
    return text;
}

} // namespace frontend
