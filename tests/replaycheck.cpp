// Plays a golden replay with the real program, headless and unpaced, in a
// scratch folder, and compares every presented picture and the final score
// file with what was recorded. Names the first picture that differs.
//
// Usage: replaycheck PROGRAM FONT NAME.rpl NAME.frames NAME.sco
// (a missing NAME.sco means the run leaves no score file)
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty list, just as an empty file does, so callers check
// the size instead of an error.
std::vector<std::string> lines(const fs::path &p) {
    std::ifstream in(p);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

std::string bytes(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The loop variable is unsigned so that bytes from 0x80 up print as two digits and are not
// sign-extended. The bytes 7, 0, 0, 0 give "07000000".
std::string hex(const std::string &b) {
    std::string out;
    char two[4];
    for (unsigned char c : b) {
        std::snprintf(two, sizeof two, "%02x", c);
        out += two;
    }
    return out.empty() ? "(none)" : out;
}

// Blocks until the child ends. Gives its exit status, 128 plus the signal number if a signal ended
// it (SIGSEGV, 11, gives 139), or -1 if fork fails. 127 also stands for a failed chdir or execv.
int run(const fs::path &dir, const std::vector<std::string> &args) {
    pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        // Only the child changes folder, so the parent's relative paths stay valid.
        if (chdir(dir.c_str()) != 0)
            _exit(127);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        std::vector<char *> argv;
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only if execv fails. _exit skips the exit handlers and stdio buffers copied from
        // the parent.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc != 6) {
        std::cerr << "usage: replaycheck PROGRAM FONT NAME.rpl NAME.frames NAME.sco\n";
        return 2;
    }
    // The first three are used from inside the scratch folder, so they must be absolute. The last
    // two are opened by this process, which stays where it started.
    const fs::path program = fs::absolute(argv[1]), font = fs::absolute(argv[2]),
                   replay = fs::absolute(argv[3]), framesfile = argv[4], scofile = argv[5];
    const std::string name = replay.stem().string();

    std::string tmpl = (fs::temp_directory_path() / "torvanel-replay-XXXXXX").string();
    // mkdtemp writes the real name over the X's in tmpl.
    if (!mkdtemp(tmpl.data())) {
        std::cerr << name << ": cannot make a scratch folder\n";
        return 1;
    }
    const fs::path dir = tmpl;
    fs::create_symlink(font, dir / "torvanel.ttf");

    int status = run(dir, {program.string(), "--replay", replay.string(), "--fast", "--frame-log",
                           "frames.log"});
    // Results are read into memory before the folder goes, so the later returns have nothing to
    // clean up.
    std::vector<std::string> got = lines(dir / "frames.log");
    std::string gotsco = fs::exists(dir / "torvanel.sco") ? bytes(dir / "torvanel.sco") : "";
    std::error_code ec;
    // With the error code, a failed removal does not throw or alter the verdict.
    fs::remove_all(dir, ec);

    if (status != 0) {
        std::cerr << name << ": the program ended with status " << status << "\n";
        return 1;
    }
    std::vector<std::string> want = lines(framesfile);
    // Otherwise an empty expectation would match a run that logged nothing.
    if (want.empty()) {
        std::cerr << name << ": no expected frames in " << framesfile << "\n";
        return 1;
    }
    // Stops at the shorter list, so a differing picture is reported ahead of a differing count.
    // With 3 matching frames out of 5 expected, the count check below reports it.
    for (size_t i = 0; i < want.size() && i < got.size(); i++) {
        if (got[i] != want[i]) {
            std::cerr << name << ": frame " << i << " differs: CRC " << got[i] << ", expected "
                      << want[i] << "\n";
            return 1;
        }
    }
    if (got.size() != want.size()) {
        std::cerr << name << ": " << got.size() << " frames presented, expected " << want.size()
                  << " (all the first " << std::min(got.size(), want.size()) << " match)\n";
        return 1;
    }
    // A missing file counts as "", as it does for gotsco, so two absent score files match.
    std::string wantsco = fs::exists(scofile) ? bytes(scofile) : "";
    if (gotsco != wantsco) {
        std::cerr << name << ": score file " << hex(gotsco) << ", expected " << hex(wantsco)
                  << "\n";
        return 1;
    }
    std::cout << name << ": " << got.size() << " frames and the score file as recorded\n";
    return 0;
}
