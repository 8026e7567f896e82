// SPDX-License-Identifier: GPL-3.0-or-later
// notch-first-frame X Y -- PROGRAM [ARGUMENTS...]
// notch-first-frame X Y --warp PX PY
//
// Starts the program and watches the screen pixel at (X, Y) on $DISPLAY until
// it turns black, that is until the notch's first frame is on screen. Prints
// "PID MILLISECONDS" and leaves the program running for further measurements;
// on a time-out it prints "PID -1" after 20 seconds.
//
// With --warp it moves the pointer to (PX, PY) itself instead and times from
// the moment the server has it there, without a helper program's start-up;
// the PID printed is 0.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

// The pixel at (x, y) of the root window as 0xRRGGBB, or -1.
long pixelAt(xcb_connection_t* x, xcb_window_t root, int px, int py) {
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        x, xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, root, px, py, 1, 1, 0xffffffff), nullptr);
    if (!image)
        return -1;
    long value = -1;
    if (xcb_get_image_data_length(image) >= 4) {
        const uint8_t* data = xcb_get_image_data(image);
        value = (data[2] << 16) | (data[1] << 8) | data[0];
    }
    std::free(image);
    return value;
}

} // namespace

int main(int argc, char** argv) {
    const bool warp = argc == 6 && std::strcmp(argv[3], "--warp") == 0;
    if (!warp && (argc < 5 || std::strcmp(argv[3], "--") != 0)) {
        std::fprintf(stderr, "usage: notch-first-frame X Y -- PROGRAM [ARGUMENTS...]\n"
                             "       notch-first-frame X Y --warp PX PY\n");
        return 2;
    }
    const int px = std::atoi(argv[1]);
    const int py = std::atoi(argv[2]);
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "notch-first-frame: no X server\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    if (pixelAt(x, root, px, py) == 0) {
        std::fprintf(stderr, "notch-first-frame: the pixel is black already\n");
        return 2;
    }

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (warp) {
        xcb_warp_pointer(x, XCB_NONE, root, 0, 0, 0, 0, static_cast<int16_t>(std::atoi(argv[4])),
                         static_cast<int16_t>(std::atoi(argv[5])));
        xcb_flush(x);
    } else if ((pid = fork()) == 0) {
        // The program must not hold our standard output: whoever reads our one
        // line would wait for the program to end.
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        execvp(argv[4], argv + 4);
        _exit(127);
    }
    const auto deadline = start + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (pixelAt(x, root, px, py) == 0) {
            const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start);
            std::printf("%d %lld\n", pid, static_cast<long long>(elapsed.count()));
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::printf("%d -1\n", pid);
    return 1;
}
