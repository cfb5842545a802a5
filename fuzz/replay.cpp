// A fuzz target's entry point without libFuzzer: every file of the folders (or
// the files) named on the command line goes through LLVMFuzzerTestOneInput once,
// in name order. The test suite runs it over the committed corpus, so what the
// fuzzers once found keeps being checked by the plain and the sanitizer build.
//
// Each input sits in a buffer of exactly its size, so AddressSanitizer sees a
// read past its end as libFuzzer would. A folder without a single input fails:
// a corpus that went missing must not pass as replayed.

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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

namespace fs = std::filesystem;

bool ReadInput(const fs::path& file, std::vector<std::uint8_t>& bytes) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// The regular files of a folder in name order, or the argument itself when it
// names a file.
bool Inputs(const fs::path& where, std::vector<fs::path>& files) {
  std::error_code error;
  if (fs::is_regular_file(where, error)) {
    files.push_back(where);
    return true;
  }
  fs::directory_iterator it(where, error);
  if (error) {
    std::fprintf(stderr, "replay: %s: %s\n", where.c_str(), error.message().c_str());
    return false;
  }
  std::vector<fs::path> found;
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) break;
    if (it->is_regular_file(error)) found.push_back(it->path());
  }
  if (error) {
    std::fprintf(stderr, "replay: %s: %s\n", where.c_str(), error.message().c_str());
    return false;
  }
  std::sort(found.begin(), found.end());
  files.insert(files.end(), found.begin(), found.end());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FOLDER|FILE...\n", argv[0]);
    return 2;
  }
  if (LLVMFuzzerInitialize != nullptr) LLVMFuzzerInitialize(&argc, &argv);
  int failed = 0;
  std::size_t replayed = 0;
  for (int i = 1; i < argc; ++i) {
    std::vector<fs::path> files;
    if (!Inputs(argv[i], files)) {
      ++failed;
      continue;
    }
    if (files.empty()) {
      std::fprintf(stderr, "replay: no inputs in %s\n", argv[i]);
      ++failed;
      continue;
    }
    std::vector<std::uint8_t> bytes;
    for (const fs::path& file : files) {
      if (!ReadInput(file, bytes)) {
        std::fprintf(stderr, "replay: cannot read %s\n", file.c_str());
        ++failed;
        continue;
      }
      // Named first, so that a crash shows which input it was.
      std::fprintf(stderr, "replay: %s (%zu bytes)\n", file.c_str(), bytes.size());
      // As libFuzzer does: a copy of exactly the input's size, never a null
      // pointer, even for an empty input.
      const auto copy = std::make_unique<std::uint8_t[]>(bytes.size());
      std::copy(bytes.begin(), bytes.end(), copy.get());
      LLVMFuzzerTestOneInput(copy.get(), bytes.size());
      ++replayed;
    }
  }
  std::printf("replayed %zu inputs\n", replayed);
  return failed == 0 ? 0 : 1;
}
