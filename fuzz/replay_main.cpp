// SPDX-License-Identifier: MIT
// Stands in for libFuzzer's main: runs the harness once over each file named on the command
// line and over every file below each folder named there, so that a harness builds with any
// compiler and its seeds and findings replay as an ordinary test.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fs = std::filesystem;

namespace {

// The files a path names: itself, or everything below a folder, in a fixed order.
std::vector<fs::path> Inputs(const fs::path& path) {
    if (fs::is_regular_file(path)) return {path};
    if (!fs::is_directory(path)) throw std::runtime_error("no such file or folder: " + path.string());
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::uint8_t> ReadInput(const fs::path& path) {
    std::vector<std::uint8_t> bytes(fs::file_size(path));
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return bytes;
}

// Runs the harness once; an exception that escapes it is a finding, reported with its input.
bool Replay(const fs::path& file) {
    // Named before it runs, so that a crash points at its input.
    std::cerr << "Running: " << file.string() << '\n';
    const std::vector<std::uint8_t> bytes = ReadInput(file);
    try {
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    } catch (const std::exception& error) {
        std::cerr << "Uncaught exception on " << file.string() << ": " << error.what() << '\n';
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: " << argv[0] << " FILE-OR-FOLDER...\n";
        return 2;
    }
    try {
        std::vector<fs::path> files;
        for (int i = 1; i < argc; ++i) {
            const std::vector<fs::path> named = Inputs(argv[i]);
            files.insert(files.end(), named.begin(), named.end());
        }
        if (files.empty()) throw std::runtime_error("no inputs to replay");
        const auto failed =
            std::count_if(files.begin(), files.end(), [](const fs::path& file) { return !Replay(file); });
        std::cerr << "Replayed " << files.size() << " inputs, " << failed << " failed\n";
        if (failed != 0) return 1;
    } catch (const std::exception& error) {
        std::cerr << argv[0] << ": " << error.what() << '\n';
        return 2;
    }
    return 0;
}
