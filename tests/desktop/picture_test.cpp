// Screenshots: the picture saved as PNG (the picture itself is
// tests/shared/picture_test.cpp's).
#include "picture.h"
#include "screenshot.h"
#include "support.h"

#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using support::pattern;
using support::picture16;

// Both sizes stay 0 when decoding fails, so a test that asserts them stops before it indexes rgb.
struct Decoded {
    unsigned w = 0, h = 0;
    std::vector<unsigned char> rgb;
};

// libpng's simplified API reads in two steps: begin fills in the size from the header, finish
// decodes. The output format has to be chosen between them, because PNG_IMAGE_SIZE depends on it.
Decoded readpng(const fs::path &p) {
    Decoded d;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, p.c_str()))
        return d;
    image.format = PNG_FORMAT_RGB;
    d.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, d.rgb.data(), 0, nullptr))
        return {};
    d.w = image.width;
    d.h = image.height;
    return d;
}

TEST(Screenshot, SavesThePictureUnscaledAsPng) {
    support::ScratchDir dir(false);
    SDL_Surface *s = picture16(320, 240);
    pattern(s);
    std::string name, error;
    ASSERT_TRUE(savescreenshot(s, ".", &name, &error)) << error;
    EXPECT_EQ(name, "torvanel-0001.png");
    Decoded d = readpng(name);
    ASSERT_EQ(d.w, 320u);
    ASSERT_EQ(d.h, 240u);
    // Samples two opposite corners, the other two and inner points, which would show a shifted,
    // flipped or cropped picture. Rows are packed at 3 bytes a pixel, so x 157, y 100 starts at
    // byte (100 * 320 + 157) * 3 = 96471.
    for (int y : {0, 100, 239})
        for (int x : {0, 157, 319}) {
            support::RGB c = support::colorat(s, x, y);
            const unsigned char *p = &d.rgb[(y * 320 + x) * 3];
            EXPECT_EQ((support::RGB{p[0], p[1], p[2]}), c) << "at " << x << "," << y;
        }
    SDL_FreeSurface(s);
}

TEST(Screenshot, TakesTheFirstFreeNumberAndNeverOverwrites) {
    support::ScratchDir dir(false);
    // Numbers 1, 3 and 4 are taken, the last by a folder, so three saves must fill the gap at 2
    // and then go on to 5 and 6.
    support::writefile("torvanel-0001.png", {'m', 'i', 'n', 'e'});
    support::writefile("torvanel-0003.png", {'a', 'l', 's', 'o'});
    fs::create_directory("torvanel-0004.png");
    SDL_Surface *s = picture16(320, 240);
    pattern(s);
    std::vector<std::string> names;
    for (int i = 0; i < 3; i++) {
        std::string name, error;
        ASSERT_TRUE(savescreenshot(s, ".", &name, &error)) << error;
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"torvanel-0002.png", "torvanel-0005.png",
                                               "torvanel-0006.png"}));
    EXPECT_EQ(support::readfile("torvanel-0001.png"),
              (std::vector<unsigned char>{'m', 'i', 'n', 'e'}));
    EXPECT_EQ(support::readfile("torvanel-0003.png"),
              (std::vector<unsigned char>{'a', 'l', 's', 'o'}));
    EXPECT_TRUE(fs::is_directory("torvanel-0004.png"));
    SDL_FreeSurface(s);
}

TEST(Screenshot, FailureIsReportedAndLeavesNothing) {
    support::ScratchDir dir(false);
    SDL_Surface *s = picture16(320, 240);
    std::string name, error;
    EXPECT_FALSE(savescreenshot(s, "missing-folder", &name, &error));
    EXPECT_NE(error.find("missing-folder/torvanel-0001.png"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);

    SDL_FreeSurface(s);

    // A 32-bit surface is refused too. The folder is checked after both failures, so neither may
    // leave a file behind.
    SDL_Surface *wrong = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 32, 0, 0, 0, 0);
    EXPECT_FALSE(savescreenshot(wrong, ".", &name, &error));
    EXPECT_TRUE(fs::is_empty("."));
    SDL_FreeSurface(wrong);
}

TEST(Screenshot, WriteErrorRemovesTheHalfWrittenFile) {
    support::ScratchDir dir(false);
    // In a child: files may not grow past 100 bytes, as on a full disk.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // SIGXFSZ would kill the process at the limit by default. Ignored, it lets the write fail
        // with EFBIG, so savescreenshot gets an error it can report and clean up after.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        SDL_Surface *s = picture16(320, 240);
        pattern(s);
        std::string name, error;
        int saved = savescreenshot(s, ".", &name, &error);
        bool named = error.find("torvanel-0001.png") != std::string::npos;
        // _exit skips the exit handlers and stdio buffers copied from the parent, which would
        // otherwise run or print twice. The status carries the result, since a gtest failure
        // recorded in the child never reaches the parent.
        _exit(saved ? 1 : named ? 0 : 2);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // The exit status means something only if the child was not ended by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: saved anyway, 2: the message lacks the name";
    EXPECT_TRUE(fs::is_empty("."));
}

} // namespace
