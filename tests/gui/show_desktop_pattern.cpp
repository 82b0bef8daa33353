// SPDX-License-Identifier: MIT
// Puts the test pattern on the desktop and saves it as a PNG for scripts to compare against.
#include <cstdio>

#include "tests/gui/desktop_pattern.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: show_desktop_pattern OUTPUT.png\n");
        return 2;
    }
    return ShowDesktopPattern().save(argv[1]) ? 0 : 1;
}
