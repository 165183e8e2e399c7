// Runs a fuzz harness without libFuzzer: feeds it a fixed number of
// pseudo-random inputs (a fixed seed, so a failure repeats), many of them
// mutations of the harness's own seed inputs. Used as a test in every build.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Harnesses may offer well-formed inputs to start mutating from.
extern "C" __attribute__((weak)) void LinguFuzzSeeds(std::vector<std::string>* seeds);

int main(int argc, char** argv) {
  long runs = argc > 1 ? std::atol(argv[1]) : 10000;
  std::vector<std::string> seeds;
  if (LinguFuzzSeeds != nullptr) LinguFuzzSeeds(&seeds);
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
