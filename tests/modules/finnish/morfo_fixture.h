// A Finnish module opened on a morph file (and optionally a hyphenation file)
// that the data builder writes from a readable source, in a fresh directory.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/proof/language_modules.h"
#include "modules/finnish/morfo_context.h"
#include "tests/support/temp_dir.h"

namespace lingu::test {

// A small source: nouns with the nominative, genitive, inessive and elative,
// a gradating stem, an abbreviation and a few stem changes.
extern const char* const kSmallFinnishSource;

struct Answer {
  int32_t returned;
  int32_t result;
  uint32_t flags;
  std::vector<std::string> alternatives;  // engine text
  uint64_t mask;
};

class FinnishModule {
 public:
  // Builds the files; `patterns` empty means no hyphenation.
  explicit FinnishModule(const std::string& source = kSmallFinnishSource, const std::string& patterns = "",
                         int32_t budget = 0);
  ~FinnishModule();
  bool opened() const { return opened_; }
  Answer analyse(const std::string& latin1, bool retry = false);
  MorfoRequest& request() { return *request_; }
  finnish::MorfoContext& context() { return *reinterpret_cast<finnish::MorfoContext*>(request_->context); }
  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
  std::unique_ptr<MorfoRequest> request_;
  std::vector<unsigned char> contextBytes_;
  bool opened_ = false;
};

// Writes a morph file from a source; answers the builder's message on failure.
std::string write_morph_file(const std::string& source, const std::string& path);

// UTF-8 Finnish to the engine's Western 8-bit text.
std::string latin1(const std::string& utf8);

}  // namespace lingu::test
