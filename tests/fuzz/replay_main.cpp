// Runs a fuzz harness without libFuzzer: feeds it a fixed number of
// pseudo-random inputs (a fixed seed, so a failure repeats), many of them
// mutations of the harness's own seed inputs. Used as a test in every build.
// With "--write-seeds DIR" it writes the seed inputs into DIR instead, as the
// start of a libFuzzer corpus.
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Harnesses may offer well-formed inputs to start mutating from.
extern "C" __attribute__((weak)) void LinguFuzzSeeds(std::vector<std::string>* seeds);

int main(int argc, char** argv) {
  std::vector<std::string> seeds;
  if (LinguFuzzSeeds != nullptr) LinguFuzzSeeds(&seeds);
  if (argc > 2 && std::string(argv[1]) == "--write-seeds") {
    for (size_t k = 0; k < seeds.size(); ++k) {
      const std::string path = std::string(argv[2]) + "/seed-" + std::to_string(k);
      std::FILE* out = std::fopen(path.c_str(), "wb");
      if (out == nullptr || std::fwrite(seeds[k].data(), 1, seeds[k].size(), out) != seeds[k].size() ||
          std::fclose(out) != 0)
        return 1;
    }
    return 0;
  }
  long runs = argc > 1 ? std::atol(argv[1]) : 10000;
  std::mt19937 random(12345);
  for (long run = 0; run < runs; ++run) {
    std::string input;
    if (!seeds.empty() && run % 2 == 0) {
      input = seeds[random() % seeds.size()];
      int edits = 1 + static_cast<int>(random() % 8);
      for (int e = 0; e < edits && !input.empty(); ++e) {
        size_t at = random() % input.size();
        switch (random() % 4) {
          case 0: input[at] = static_cast<char>(random()); break;
          case 1: input.erase(at, 1 + random() % 16); break;
          case 2: input.insert(at, 1, static_cast<char>(random())); break;
          default: input.resize(at); break;
        }
      }
    } else {
      input.resize(random() % 300);
      for (char& c : input) c = static_cast<char>(random());
    }
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
  }
  return 0;
}
