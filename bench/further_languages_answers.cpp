// The answers of the word call over the further languages' benchmark words
// (the same 200,000 words of bench/further_languages_bench.cpp: list words,
// 5 % of them with a single edit; French and German drawn alike from their
// lists), for speed work that must leave every
// answer as it was and for instruction counts of the checking alone:
//
//   further_languages_answers TAG hash [PROPOSALS]
//       prints a digest of every PRword 3 answer (status and the error's
//       alternatives) and of the proposals (PRword 8) for the first
//       PROPOSALS wrong words (default 2,000; LINGU_ANSWERS_EACH=1 also
//       prints each word's proposals)
//   further_languages_answers TAG records
//       prints a digest of everything PRword 3 hands back for each word:
//       the answer, the status, masks, changed spelling, the work block and
//       every field and list of every error record (LINGU_ANSWERS_EACH=1
//       also prints each word's answer and digest, =2 with the caller's
//       block in hex and each error record's alternatives, to find where
//       two builds part)
//   further_languages_answers TAG check
//       only the PRword 3 calls (run under callgrind to see where the
//       checking's instructions go), then the share of calls the kept
//       answers served and the bytes their store holds
//
// Needs the language's data (tools/build-data --lang TAG) and its list; the
// data directory may be given as LINGU_ANSWERS_DATA (to compare two builds
// of a language's file). LINGU_ANSWERS_TEXT=FILE takes the words of a text
// in UTF-8 instead (a manual page of the speed benchmark: its words as the
// benchmark finds them), so the answers and instructions are those of the
// words the checking speed is measured on.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

// The data directory the word caller opens its file in.
const char* answers_data() {
  const char* dir = std::getenv("LINGU_ANSWERS_DATA");
  return dir != nullptr && dir[0] != 0 ? dir : LINGU_DEFAULT_DATA;
}
#define LINGU_BENCH_DATA answers_data()
#include "bench/language_word_caller.h"
#include "bench/language_sample.h"
#include "tools/lingu/encoding.h"
#include "tools/lingu/words.h"

namespace {

using lingu::bench::cache_dir;
using lingu::bench::host_of;
using lingu::bench::single_edit;

struct Language {
  const char* tag;
  int16_t number;
  const char* file;
  int hostSet;  // ISO 8859 part of the host set (0: Windows-1252)
};

const Language kLanguages[] = {
    {"cs-CZ", 1, "42-spell.dat", 2},  {"ru-RU", 2, "07-spell.dat", 5},
    {"it-IT", 9, "39-spell.dat", 0},  {"ca-ES", 3, "34c-spell.dat", 0},
    {"es-ES", 8, "34-spell.dat", 0},  {"pt-PT", 12, "03-spell.dat", 0},
    {"pt-BR", 12, "55-spell.dat", 0},
    {"da-DK", 10, "45-spell.dat", 0}, {"nl-NL", 11, "31-spell.dat", 0},
    {"sv-SE", 7, "46-spell.dat", 0},  {"nb-NO", 13, "47-spell.dat", 0},
    {"el-GR", 15, "30-spell.dat", 7}, {"fr-FR", 5, "33-spell.dat", 0},
    {"de-DE", 6, "49-ospell.dat", 0},
};

// 64-bit FNV-1a over the answers in order.
struct Digest {
  uint64_t value = 1469598103934665603ull;
  void add(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) value = (value ^ p[i]) * 1099511628211ull;
  }
  void add(const std::string& s) { add(s.data(), s.size() + 1); }
  void add(int32_t v) { add(&v, sizeof v); }
  void add(const PrStringList* list) {
    if (list == nullptr) return add(-1);
    add(int32_t{list->slotCount});
    add(int32_t{list->entries});
    for (uint16_t k = 0; k < list->slotCount; ++k) {
      const unsigned char* t = lingu::instance_proof::string_list_text(list, k);
      if (t == nullptr) add(-2);
      else add(std::string(reinterpret_cast<const char*>(t)));
    }
  }
  // Everything the word call hands back in the caller's block.
  void add(const _PR_WORD_IO& io) {
    add(io.status.errorNumber);
    add(io.status.statusClass);
    add(int32_t{io.status.functionId});
    add(io.hyphenMask.bits, sizeof io.hyphenMask.bits);
    add(io.changedMask.bits, sizeof io.changedMask.bits);
    add(std::string(reinterpret_cast<const char*>(io.changedSpelling)));
    add(io.workBlock, kPrWorkBlockSize);
    for (const _PR_ERROR* e = io.errorList; e != nullptr; e = e->next) {
      const int32_t fields[] = {e->offset,     e->length,     e->offset2,  e->length2,
                                e->offset3,    e->length3,    e->ruleClass, e->ruleSubtype,
                                e->severity,   e->ruleGroup,  e->altTags[0], e->altTags[1],
                                e->altTags[2], e->altTags[3], e->decision, e->tokenNumber};
      add(fields, sizeof fields);
      add(e->alternatives);
      add(e->texts != nullptr ? e->texts->fillers : nullptr);
      add(e->texts != nullptr ? e->texts->references : nullptr);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: further_languages_answers TAG hash [PROPOSALS] | TAG check\n");
    return 2;
  }
  const Language* l = nullptr;
  for (const Language& k : kLanguages)
    if (std::strcmp(k.tag, argv[1]) == 0) l = &k;
  if (l == nullptr) {
    std::fprintf(stderr, "unknown language %s\n", argv[1]);
    return 2;
  }
  const bool hash = std::strcmp(argv[2], "hash") == 0;
  const bool records = std::strcmp(argv[2], "records") == 0;
  const long proposals = argc > 3 ? std::strtol(argv[3], nullptr, 10) : 2000;
  lingu::host::use_code_page_8859_2(l->hostSet == 2);
  lingu::host::use_code_page_8859_5(l->hostSet == 5);
  lingu::host::use_code_page_8859_7(l->hostSet == 7);

  std::vector<std::string> host;
  std::string letters;
  bool seen[256] = {};
  std::ifstream in(cache_dir() + "/sources/" + l->tag + "/words.txt");
  for (std::string line; std::getline(in, line);) {
    const std::string h = host_of(line);
    if (h.size() < 5 || h.size() > 40 || h.find_first_of("-'. ") != std::string::npos) continue;
    for (char c : h) {
      const auto b = static_cast<unsigned char>(c);
      if (!seen[b] && b >= 'a') letters += c;
      seen[b] = true;
    }
    host.push_back(h);
  }
  lingu::bench::LanguageWordCaller caller(l->file, l->number);
  if (!caller.ok() || host.empty()) {
    std::fprintf(stderr, "no data or no word list for %s\n", l->tag);
    return 1;
  }
  std::mt19937 random(2026);
  std::vector<std::string> tokens;
  if (const char* text = std::getenv("LINGU_ANSWERS_TEXT"); text != nullptr && text[0] != 0) {
    std::ifstream pages(text);
    for (std::string line; std::getline(pages, line);)
      for (lingu::host::Word& w : lingu::host::split_words(line)) tokens.push_back(std::move(w.host));
    if (tokens.empty()) {
      std::fprintf(stderr, "no words in %s\n", text);
      return 1;
    }
  }
  const bool fromText = !tokens.empty();
  for (int k = 0; !fromText && k < 200000; ++k) {
    std::string w = host[random() % host.size()];
    if (random() % 20 == 0) w = single_edit(w, static_cast<unsigned>(random()), letters, random);
    tokens.push_back(w);
  }
  if (records) {
    Digest all;
    long wrong = 0;
    for (const std::string& w : tokens) {
      const int32_t rc = caller.check(w);
      wrong += rc != 0;
      all.add(rc);
      all.add(caller.io());
      if (std::getenv("LINGU_ANSWERS_EACH") != nullptr) {
        Digest one;
        one.add(rc);
        one.add(caller.io());
        std::printf("%s %d %016llx", w.c_str(), rc, static_cast<unsigned long long>(one.value));
        if (std::getenv("LINGU_ANSWERS_EACH")[0] == '2') {
          const _PR_WORD_IO& io = caller.io();
          std::printf(" st %d %d %d cs[%s] hm %x %x cm %x %x wb", io.status.errorNumber, io.status.statusClass,
                      io.status.functionId, reinterpret_cast<const char*>(io.changedSpelling),
                      io.hyphenMask.bits[0], io.hyphenMask.bits[1], io.changedMask.bits[0], io.changedMask.bits[1]);
          for (int i = 0; i < kPrWorkBlockSize; ++i) std::printf("%s%02x", i % 8 == 0 ? " " : "", io.workBlock[i]);
          for (const _PR_ERROR* e = io.errorList; e != nullptr; e = e->next) {
            std::printf(" err %d %d %d alt[", e->offset, e->length, e->ruleClass);
            for (uint16_t k = 0; e->alternatives != nullptr && k < e->alternatives->slotCount; ++k) {
              const unsigned char* t = lingu::instance_proof::string_list_text(e->alternatives, k);
              if (t != nullptr) std::printf("%s%s", k == 0 ? "" : ",", reinterpret_cast<const char*>(t));
            }
            std::printf("]");
          }
        }
        std::printf("\n");
      }
    }
    std::printf("%s: %zu words, %ld not verified, records %016llx\n", l->tag, tokens.size(), wrong,
                static_cast<unsigned long long>(all.value));
    return 0;
  }
  if (!hash) {
    long wrong = 0;
    for (const std::string& w : tokens) wrong += caller.check(w) != 0;
    std::printf("%s: %zu words, %ld not verified\n", l->tag, tokens.size(), wrong);
    const auto kept = caller.answers();
    std::printf("  kept answers: %llu of %llu calls (%.1f %%), store %llu bytes\n",
                static_cast<unsigned long long>(kept.recalled),
                static_cast<unsigned long long>(kept.asked),
                kept.asked != 0 ? 100.0 * static_cast<double>(kept.recalled) / static_cast<double>(kept.asked) : 0.0,
                static_cast<unsigned long long>(kept.bytes));
    return 0;
  }
  Digest checks, offered;
  std::vector<const std::string*> wrong;
  for (const std::string& w : tokens) {
    const int32_t rc = caller.check(w);
    checks.add(rc);
    // The error record as the caller sees it: where, which rule, and its
    // alternatives in order.
    if (const _PR_ERROR* e = rc != 0 ? caller.error() : nullptr; e != nullptr) {
      const int32_t fields[] = {e->offset, e->length, e->ruleClass, e->ruleSubtype, e->severity,
                                e->ruleGroup};
      checks.add(fields, sizeof fields);
      if (e->alternatives != nullptr)
        for (uint16_t k = 0; k < e->alternatives->slotCount; ++k) {
          const auto* t = reinterpret_cast<const char*>(
              lingu::instance_proof::string_list_text(e->alternatives, k));
          if (t != nullptr) checks.add(t, std::strlen(t) + 1);
        }
    }
    if (rc != 0) wrong.push_back(&w);
  }
  long proposed = 0;
  for (const std::string* w : wrong) {
    if (proposed >= proposals) break;
    ++proposed;
    offered.add(*w);
    const std::vector<std::string> list = caller.propose(*w);
    for (const std::string& p : list) offered.add(p);
    if (std::getenv("LINGU_ANSWERS_EACH") != nullptr) {
      std::printf("%s:", w->c_str());
      for (const std::string& p : list) std::printf(" %s", p.c_str());
      std::printf("\n");
    }
  }
  std::printf("%s: %zu words, %zu not verified, check %016llx, proposals for %ld %016llx\n",
              l->tag, tokens.size(), wrong.size(), static_cast<unsigned long long>(checks.value),
              proposed, static_cast<unsigned long long>(offered.value));
  return 0;
}
