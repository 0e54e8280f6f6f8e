// The web page's rand (src/standins/rand.cpp, built here as webrand) against
// this machine's C library: the same draws from every kind of seed.
#include <cstdlib>

#include <gtest/gtest.h>

extern "C" int webrand(void);
extern "C" void websrand(unsigned int);

TEST(WebRand, DrawsWhatTheCLibraryDraws) {
    for (unsigned int seed :
         {0u, 1u, 2u, 12345u, 1766200000u, 2147483647u, 2147483648u, 4294967295u}) {
        std::srand(seed);
        websrand(seed);
        for (int i = 0; i < 100000; i++) {
            int want = std::rand();
            ASSERT_EQ(webrand(), want) << "seed " << seed << ", draw " << i;
        }
    }
}
