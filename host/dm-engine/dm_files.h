// The outside German engine stand-in's two data files, read into tables.
// "dt40.bin" holds the spelling part, "dhco40" the breaks and the synonyms.
// Both are untrusted: a file that breaks any rule is refused whole, and the
// tables stay empty.
#pragma once

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/dm-engine/dm_engine.h"

namespace dm {

// A word's verdict in the spelling part.
enum class Verdict { Correct, Spelling, Case, Listed, Remark };

struct SpellEntry {
  Verdict verdict = Verdict::Correct;
  std::vector<std::string> proposals;
};

// Raw spell test results for a word, given by a "script" line.
struct SpellScript {
  int answer = 0;
  int errm = 0;
  std::string charr, errtp;
  std::vector<std::string> records;  // each at most one record's bytes
};

struct SpellData {
  std::unordered_map<std::string, SpellEntry> words;
  std::unordered_map<std::string, SpellScript> scripts;  // "*": every word
};

struct Break {
  int position = 0;  // index of the last character before the break
  int type = 0;
  unsigned char character = 0;
};

// Raw hyphenation results for a word, given by a "script" line.
struct HyphenationScript {
  int answer = 0, afc = 0, had = 0, hpw = 0, ic = 0, ns = 0, cap = 0;
  std::vector<int> values;  // at most kDmBreakCapacity
};

struct BreakData {
  std::unordered_map<std::string, std::vector<Break>> words;
  std::unordered_map<std::string, HyphenationScript> scripts;  // "*": every word
};

struct SynonymData {
  std::unordered_map<std::string, std::string> words;
};

// The limits of the files: a file's size, a line, a word and a proposal
// (a proposal record holds its text and NUL after the flag byte).
constexpr size_t kMaxFileSize = 4u << 20;
constexpr size_t kMaxLine = 4096;
constexpr size_t kMaxWord = 39;
constexpr size_t kMaxProposal = kDmProposalRecordSize - 2;

// Read the part of a file: true when the file is there and sound; false
// (and the table empty) otherwise. error says why.
bool ReadSpellFile(const std::string& path, SpellData& out, std::string& error);
bool ReadBreakFile(const std::string& path, BreakData& out, std::string& error);
bool ReadSynonymFile(const std::string& path, SynonymData& out, std::string& error);

// The bytes of a text field: UTF-8 turned into Windows-1252, false when a
// character has no byte there. Script fields take every byte as it is, with
// \xHH, \t and \\ for the bytes a line cannot hold.
bool TextField(const std::string& utf8, std::string& out);
bool ScriptField(const std::string& field, std::string& out);

}  // namespace dm
