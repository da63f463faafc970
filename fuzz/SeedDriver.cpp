// A main for a fuzz target built without libFuzzer, so that the ordinary build
// checks every target on its seeds:
//
//   fuzz_<name> <file or directory>...
//
// It calls the target's LLVMFuzzerInitialize when the target has one, then
// LLVMFuzzerTestOneInput once on the empty input (as libFuzzer starts) and once
// on each file named, or found directly in a directory named, in name order.
// Each input is a heap block of exactly its size, as libFuzzer hands it over. A
// target that fails on an input stops the program as it would stop libFuzzer;
// a path that cannot be read fails it too, with the path named. Prints the
// number of inputs run.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

namespace fs = std::filesystem;

// Adds the seeds `path` names: itself when it is a file, a directory's regular
// files in name order. False when it is neither or the directory cannot be read.
bool collectSeeds(fs::path const& path, std::vector<fs::path>& seeds)
{
    std::error_code error;
    if (fs::is_regular_file(path, error)) {
        seeds.push_back(path);
        return true;
    }
    if (!fs::is_directory(path, error))
        return false;
    std::vector<fs::path> files;
    for (auto const& entry : fs::directory_iterator{path, error})
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    seeds.insert(seeds.end(), files.begin(), files.end());
    return !error;
}

bool runSeed(fs::path const& path)
{
    std::ifstream file{path, std::ios::binary};
    if (!file)
        return false;
    std::vector<char> const content{std::istreambuf_iterator<char>{file},
                                    std::istreambuf_iterator<char>{}};
    if (file.bad())
        return false;
    auto input = std::make_unique<std::uint8_t[]>(content.size());
    std::copy(content.begin(), content.end(), input.get());
    LLVMFuzzerTestOneInput(input.get(), content.size());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<fs::path> seeds;
    for (int i = 1; i < argc; ++i) {
        if (!collectSeeds(argv[i], seeds)) {
            std::fprintf(stderr, "%s: cannot read seeds from %s\n", argv[0], argv[i]);
            return 1;
        }
    }
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);

    auto const empty = std::make_unique<std::uint8_t[]>(1);
    LLVMFuzzerTestOneInput(empty.get(), 0);
    for (auto const& seed : seeds) {
        if (!runSeed(seed)) {
            std::fprintf(stderr, "%s: cannot read %s\n", argv[0], seed.c_str());
            return 1;
        }
    }
    std::printf("%s: %zu inputs\n", argv[0], seeds.size() + 1);
    return 0;
}
