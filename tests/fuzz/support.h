// What the fuzz targets share: a scratch folder of their own to work in,
// and the readers' refusals (refuse(), which ends the program) caught as an
// exception, so that a refused input is an ordinary outcome.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {
// refuse()'s line, thrown instead of ending the program.
struct Refused {
    std::string why;
};
// Goes into a scratch folder of the target's own, once; it is removed when
// the run ends. (Give libFuzzer its folders as absolute paths: run.sh does.)
void enterscratch();
// Its absolute name.
std::string scratchfolder();
// Writes `data` to `name` in the scratch folder, whole.
void writefile(const char *name, const uint8_t *data, size_t size);
} // namespace fuzz
