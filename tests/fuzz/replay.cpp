// Runs a fuzz target without libFuzzer: on the files of a folder, and on fixed mutations of each.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" [[gnu::weak]] int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int mutations_per_seed = 20;
constexpr size_t blank_seed_size = 64;

std::vector<Bytes> read_seeds(const char* folder) {
    std::vector<Bytes> seeds{Bytes(blank_seed_size)};
    std::error_code no_folder;
    for (const auto& entry : std::filesystem::directory_iterator(folder, no_folder)) {
        std::ifstream file(entry.path(), std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    std::sort(seeds.begin(), seeds.end());
    return seeds;
}

Bytes mutated(Bytes bytes, std::minstd_rand& random) {
    if (bytes.empty()) return bytes;
    for (auto changes = 1 + random() % 8; changes > 0; --changes) {
        bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
    }
    if (random() % 4 == 0) bytes.resize(1 + random() % bytes.size());
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    std::minstd_rand random;
    for (const Bytes& seed : read_seeds(argv[1])) {
        LLVMFuzzerTestOneInput(seed.data(), seed.size());
        for (int turn = 0; turn < mutations_per_seed; ++turn) {
            const Bytes input = mutated(seed, random);
            LLVMFuzzerTestOneInput(input.data(), input.size());
        }
    }
}
