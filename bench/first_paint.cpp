// SPDX-License-Identifier: MIT
// Starts a capture tool and prints the milliseconds until its window shows the frozen desktop, as
// the user sees it: read from the screen, a few small areas at a time, so that watching costs
// little beside the tool. Then ends the tool and waits until the desktop is back.
//
//   vistrel  the menu and button bar are drawn at the top while lower down the screen shows the
//            desktop's own pixels (a window that is only mapped shows neither)
//   shade    the lower area shows the desktop darkened (flameshot's overlay)
//
// usage: first_paint vistrel|shade COMMAND [ARGS...]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <xcb/xcb.h>

namespace {

using TClock = std::chrono::steady_clock;
constexpr auto PollInterval = std::chrono::milliseconds(2);
constexpr auto GiveUp = std::chrono::seconds(30);
// Below the window's frame, where the menu and the button bar lie.
constexpr int BarTop = 24, BarHeight = 40;
constexpr int AreaSize = 128;
// Share of an area's pixels that must have changed, in percent.
constexpr int MostPixels = 90;

struct TArea {
    int X, Y, Width, Height;
};

struct TScreen {
    xcb_connection_t* Connection;
    xcb_window_t Root;
    int Width, Height;
};

std::vector<std::uint32_t> Read(const TScreen& screen, const TArea& area) {
    const auto cookie = xcb_get_image(screen.Connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen.Root, area.X, area.Y,
                                      area.Width, area.Height, ~0u);
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
        xcb_get_image_reply(screen.Connection, cookie, nullptr), &std::free);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(area.Width) * area.Height);
    if (reply && static_cast<std::size_t>(xcb_get_image_data_length(reply.get())) >= pixels.size() * 4)
        std::memcpy(pixels.data(), xcb_get_image_data(reply.get()), pixels.size() * 4);
    for (std::uint32_t& pixel : pixels) pixel &= 0xffffff;
    return pixels;
}

int Brightness(std::uint32_t pixel) { return (pixel & 0xff) + (pixel >> 8 & 0xff) + (pixel >> 16 & 0xff); }

// Percent of the pixels that differ from the desktop's; with `darker`, only those darker than it.
int Changed(const std::vector<std::uint32_t>& now, const std::vector<std::uint32_t>& desktop, bool darker) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < now.size(); ++i)
        if (now[i] != desktop[i] && (!darker || Brightness(now[i]) < Brightness(desktop[i]))) ++count;
    return static_cast<int>(100 * count / now.size());
}

pid_t Start(char** command) {
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        execvp(command[0], command);
        _exit(127);
    }
    return child;
}

void Stop(pid_t child) {
    kill(-child, SIGTERM);
    waitpid(child, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: first_paint vistrel|shade COMMAND [ARGS...]\n");
        return 2;
    }
    const bool shade = std::strcmp(argv[1], "shade") == 0;
    TScreen screen{xcb_connect(nullptr, nullptr), 0, 0, 0};
    if (xcb_connection_has_error(screen.Connection)) return 2;
    const xcb_screen_t* root = xcb_setup_roots_iterator(xcb_get_setup(screen.Connection)).data;
    screen = {screen.Connection, root->root, root->width_in_pixels, root->height_in_pixels};
    const TArea bar{0, BarTop, screen.Width / 4, BarHeight};
    const TArea low{screen.Width / 8, screen.Height * 3 / 4, AreaSize, AreaSize};
    const std::vector<std::uint32_t> desktopBar = Read(screen, bar), desktopLow = Read(screen, low);

    const TClock::time_point start = TClock::now();
    const pid_t child = Start(argv + 2);
    for (;;) {
        std::this_thread::sleep_for(PollInterval);
        const bool painted =
            shade ? Changed(Read(screen, low), desktopLow, true) >= MostPixels
                  : Changed(Read(screen, bar), desktopBar, false) >= MostPixels && Read(screen, low) == desktopLow;
        if (painted) break;
        if (TClock::now() - start > GiveUp || waitpid(child, nullptr, WNOHANG) == child) {
            Stop(child);
            std::fprintf(stderr, "first_paint: no frozen picture from %s\n", argv[2]);
            return 1;
        }
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(TClock::now() - start);
    Stop(child);
    const TClock::time_point stopped = TClock::now();
    while ((Read(screen, low) != desktopLow || Read(screen, bar) != desktopBar) && TClock::now() - stopped < GiveUp)
        std::this_thread::sleep_for(PollInterval);
    std::printf("%.1f\n", elapsed.count() / 1000.0);
    xcb_disconnect(screen.Connection);
    return 0;
}
