/*
 * Turns the two tab-separated data files into lookup tables keyed by word, checking each field on
 * the way. The three readers share one path: ReadLines loads the file, checks its signature and
 * passes the split fields of each content line to the reader's lambda, which converts and stores
 * them. Ordinary text goes through TextField and becomes Windows-1252, while script fields go
 * through ScriptField and keep raw bytes. A reader fills a local table and moves it to the caller
 * only after the last line has passed, so a failure leaves an empty table and a reason.
 */
#include "host/dm-engine/dm_files.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace dm {
namespace {

// The characters of Windows-1252 bytes 0x80 to 0x9F (0: no character).
constexpr char32_t kHighBytes[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// ASCII and U+00A0 to U+00FF keep their number as the byte; the rest is searched in the table,
// where the index gives the byte: U+0153 stands at index 28 and becomes 0x9C. The controls U+0080
// to U+009F are in neither set and are refused.
bool ToCp1252(char32_t c, unsigned char& byte) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
    byte = static_cast<unsigned char>(c);
    return true;
  }
  for (int i = 0; i < 32; ++i)
    if (kHighBytes[i] != 0 && kHighBytes[i] == c) {
      byte = static_cast<unsigned char>(0x80 + i);
      return true;
    }
  return false;
}

// The file's bytes, at most kMaxFileSize; false when it cannot be read or
// is larger.
bool ReadWhole(const std::string& path, std::string& bytes, std::string& error) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  bytes.clear();
  char buffer[65536];
  size_t got = 0;
  bool ok = true;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
    // Tested before appending, so the text in memory never exceeds the limit. A file of exactly
    // kMaxFileSize bytes is still accepted.
    if (bytes.size() + got > kMaxFileSize) {
      error = path + ": larger than 4 MiB";
      ok = false;
      break;
    }
    bytes.append(buffer, got);
  }
  // fread returns 0 at the end of the file and on an error alike; only ferror tells a complete
  // file from one cut short.
  if (ok && std::ferror(f)) {
    error = path + ": read error";
    ok = false;
  }
  std::fclose(f);
  return ok;
}

// The fields of a line, split at tabs.
std::vector<std::string> Fields(const std::string& line) {
  // Empty fields are kept, so n tabs give n + 1 fields: a trailing tab adds an empty last field,
  // which counts in the readers' size checks.
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Takes a decimal number that fills the whole field. Empty text is refused first, because strtol
// would leave end at the NUL and it would pass as 0. The range test matters where long is wider
// than int. On failure value is unchanged.
bool Integer(const std::string& text, int& value) {
  if (text.empty() || text.size() > 12) return false;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < INT_MIN || v > INT_MAX) return false;
  value = static_cast<int>(v);
  return true;
}

// The length is measured after conversion, in Windows-1252 bytes: 39 umlauts fit although they
// take 78 bytes in the file.
bool Word(const std::string& field, std::string& word) {
  return TextField(field, word) && !word.empty() && word.size() <= kMaxWord;
}

// Walks the lines of a file: the first must be the signature; blank lines
// and lines beginning with '#' are skipped; every other line goes to
// parse, which answers false (with a reason) for a line it refuses.
template <typename Parse>
bool ReadLines(const std::string& path, const char* signature, std::string& error, Parse parse) {
  std::string bytes;
  if (!ReadWhole(path, bytes, error)) return false;
  size_t start = 0;
  long number = 0;
  while (start < bytes.size()) {
    // A last line without a newline is still read, and a newline at the very end does not produce
    // an extra empty line.
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    start = end + 1;
    ++number;
    // Lets files with CR LF line ends match the signature and keeps the CR out of the last field.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string why;
    // The length and NUL tests apply to comment lines as well, since they come before the '#'
    // test.
    if (line.size() > kMaxLine)
      why = "line too long";
    else if (line.find('\0') != std::string::npos)
      why = "NUL in a line";
    else if (number == 1) {
      if (line != signature) why = std::string("not a file of the kind \"") + signature + "\"";
    } else if (!line.empty() && line[0] != '#' && !parse(Fields(line), why) && why.empty()) {
      why = "bad line";
    }
    // A non-empty reason is what stops the reading, whatever parse answered, so a parser must
    // leave why alone for a line it accepts. The error reads like "path:3: bad line".
    if (!why.empty()) {
      error = path + ":" + std::to_string(number) + ": " + why;
      return false;
    }
  }
  // Reached with 0 only for a file without a single byte; a file of one blank line fails the
  // signature test instead.
  if (number == 0) {
    error = path + ": empty";
    return false;
  }
  return true;
}

// Names are matched exactly, in lower case. "wrong" stands for Verdict::Spelling; the others are
// named like their values.
bool ParseVerdict(const std::string& name, Verdict& verdict) {
  static const struct {
    const char* name;
    Verdict verdict;
  } kVerdicts[] = {{"correct", Verdict::Correct}, {"wrong", Verdict::Spelling}, {"case", Verdict::Case},
                   {"listed", Verdict::Listed},   {"remark", Verdict::Remark}};
  for (const auto& v : kVerdicts)
    if (name == v.name) {
      verdict = v.verdict;
      return true;
    }
  return false;
}

// "position:type" or "position:type:character".
bool ParseBreak(const std::string& text, size_t wordLength, Break& out, std::string& why) {
  // "2:3:k" splits at the colons into position 2, type 3 and character 'k'. Returning false
  // without a reason makes ReadLines report "bad line".
  const size_t first = text.find(':');
  if (first == std::string::npos) return false;
  const size_t second = text.find(':', first + 1);
  if (!Integer(text.substr(0, first), out.position)) return false;
  if (!Integer(text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1),
               out.type))
    return false;
  // The range also keeps the type within the three bits that DH_DHYPH gives it in the break flags.
  if (out.type < 0 || out.type > 6) {
    why = "break type outside 0-6";
    return false;
  }
  // At least one character must follow the break: a word of 4 allows positions 0 to 2, as 3 is its
  // last letter.
  if (out.position < 0 || static_cast<size_t>(out.position) + 1 >= wordLength) {
    why = "break outside the word";
    return false;
  }
  out.character = 0;
  if (second != std::string::npos) {
    std::string c;
    if (!TextField(text.substr(second + 1), c) || c.size() != 1) {
      why = "a break's character is one letter";
      return false;
    }
    out.character = static_cast<unsigned char>(c[0]);
  }
  // These types are refused without a character; the other types may carry one but need not.
  const bool needsCharacter = out.type == 2 || out.type == 3 || out.type == 6;
  if (needsCharacter && out.character == 0) {
    why = "break type needs a character";
    return false;
  }
  return true;
}

// Empty text is a valid empty list, but a gap as in "1,,2" fails in Integer. The limit is tested
// before each value is stored, and RunScript depends on it when it copies the list into the
// engine's fixed array.
bool ParseInts(const std::string& text, std::vector<int>& values) {
  values.clear();
  if (text.empty()) return true;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    int v = 0;
    if (!Integer(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start), v))
      return false;
    if (values.size() >= static_cast<size_t>(kDmBreakCapacity)) return false;
    values.push_back(v);
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

}  // namespace

// Decodes one character at a time and maps it to one byte: 0xC3 0xA4 gives (3 << 6) + 0x24 = 0xE4.
// On failure out may hold the part converted so far. Empty input succeeds with empty output, so
// callers that need text test for it themselves.
bool TextField(const std::string& utf8, std::string& out) {
  out.clear();
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    char32_t c = 0;
    size_t length = 1;
    if (b < 0x80) {
      c = b;
    } else if ((b & 0xE0) == 0xC0) {
      c = b & 0x1F;
      length = 2;
    } else if ((b & 0xF0) == 0xE0) {
      c = b & 0x0F;
      length = 3;
    } else {
      return false;  // four-byte characters have no byte in Windows-1252
    }
    // A sequence cut off by the end of the field is refused before its missing bytes are read.
    if (i + length > utf8.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      c = (c << 6) | (next & 0x3F);
    }
    if ((length == 2 && c < 0x80) || (length == 3 && c < 0x800)) return false;  // overlong
    unsigned char byte = 0;
    // Control characters below 0x20 are refused even though they have a byte; a script field can
    // give them as \xHH.
    if (c < 0x20 || !ToCp1252(c, byte)) return false;
    out.push_back(static_cast<char>(byte));
    i += length;
  }
  return true;
}

// Undoes the escapes and copies other bytes unchanged: \x01Haus becomes the byte 1 followed by
// "Haus", which is a complete proposal record. An unknown escape or a lone backslash at the end is
// refused.
bool ScriptField(const std::string& field, std::string& out) {
  out.clear();
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\') {
      out.push_back(field[i]);
      continue;
    }
    if (i + 1 >= field.size()) return false;
    const char e = field[++i];
    if (e == '\\') {
      out.push_back('\\');
    } else if (e == 't') {
      // At this point i is on the 'x', and both digits must still lie inside the field. The two
      // are then skipped here and the loop's own step moves past the second.
      out.push_back('\t');
    } else if (e == 'x' && i + 2 < field.size()) {
      const int high = HexDigit(field[i + 1]), low = HexDigit(field[i + 2]);
      if (high < 0 || low < 0) return false;
      out.push_back(static_cast<char>(high * 16 + low));
      i += 2;
    } else {
      return false;
    }
  }
  return true;
}

// dt40.bin: "dt40 1", then lines
//   VERDICT <tab> WORD [<tab> PROPOSAL]...   (at most 20 proposals)
//   script <tab> WORD <tab> ANSWER <tab> ERRM <tab> CHARR <tab> ERRTP [<tab> RECORD]...
bool ReadSpellFile(const std::string& path, SpellData& out, std::string& error) {
  out = SpellData();
  SpellData data;
  const bool ok = ReadLines(path, "dt40 1", error, [&](const std::vector<std::string>& f, std::string& why) {
    if (f.size() < 2) return false;
    if (f[0] == "script") {
      // Six fixed fields and then 0 to 20 records, the number that the engine's proposal block
      // holds.
      if (f.size() < 6 || f.size() > 6 + static_cast<size_t>(kDmProposalRecords)) return false;
      std::string word;
      SpellScript s;
      // No conversion takes place here, so a word with an umlaut must be written with its
      // Windows-1252 byte, as in \xE4, to match the form that the word table uses.
      if (!(f[1] == "*" ? (word = "*", true) : ScriptField(f[1], word))) return false;
      if (!Integer(f[2], s.answer) || !Integer(f[3], s.errm)) return false;
      if (!ScriptField(f[4], s.charr) || !ScriptField(f[5], s.errtp)) return false;
      for (size_t i = 6; i < f.size(); ++i) {
        std::string record;
        if (!ScriptField(f[i], record) || record.size() > static_cast<size_t>(kDmProposalRecordSize)) {
          why = "a script record is at most 50 bytes";
          return false;
        }
        s.records.push_back(record);
      }
      // emplace keeps an existing entry, so of two lines for the same word the first one counts.
      // The same holds for the other tables.
      data.scripts.emplace(word, std::move(s));
      return true;
    }
    SpellEntry entry;
    std::string word;
    if (!ParseVerdict(f[0], entry.verdict)) {
      why = "unknown verdict \"" + f[0] + "\"";
      return false;
    }
    if (!Word(f[1], word)) {
      why = "a word is 1 to 39 Windows-1252 characters";
      return false;
    }
    // The subtraction cannot wrap, because lines with fewer than two fields were refused at the
    // start.
    if (f.size() - 2 > static_cast<size_t>(kDmProposalRecords)) {
      why = "more than 20 proposals";
      return false;
    }
    for (size_t i = 2; i < f.size(); ++i) {
      std::string proposal;
      if (!TextField(f[i], proposal) || proposal.empty() || proposal.size() > kMaxProposal) {
        why = "a proposal is 1 to 48 Windows-1252 characters";
        return false;
      }
      entry.proposals.push_back(proposal);
    }
    data.words.emplace(word, std::move(entry));
    return true;
  });
  if (ok) out = std::move(data);
  return ok;
}

// dhco40: "dhco40 1", then lines
//   break <tab> WORD [<tab> POSITION:TYPE[:CHARACTER]]...
//   script <tab> WORD <tab> ANSWER <tab> AFC <tab> HAD <tab> HPW <tab> IC <tab> NS <tab> CAP <tab> V,V,...
//   synonyms <tab> WORD <tab> TEXT
// The break part reads the first two kinds, the synonym part the third.
bool ReadBreakFile(const std::string& path, BreakData& out, std::string& error) {
  out = BreakData();
  BreakData data;
  const bool ok = ReadLines(path, "dhco40 1", error, [&](const std::vector<std::string>& f, std::string& why) {
    if (f.size() < 2) return false;
    // Synonym lines only have their fields counted here; their text is checked by ReadSynonymFile.
    // A bad synonym text thus fails that part and not the breaks.
    if (f[0] == "synonyms") return f.size() == 3;
    if (f[0] == "script") {
      if (f.size() != 10) return false;
      std::string word;
      HyphenationScript s;
      if (!(f[1] == "*" ? (word = "*", true) : ScriptField(f[1], word))) return false;
      // The order here is the order of fields 2 to 8 in the line, so the two must change together.
      int* numbers[] = {&s.answer, &s.afc, &s.had, &s.hpw, &s.ic, &s.ns, &s.cap};
      for (size_t i = 0; i < 7; ++i)
        if (!Integer(f[2 + i], *numbers[i])) return false;
      if (!ParseInts(f[9], s.values)) {
        why = "at most 130 integers, separated by ','";
        return false;
      }
      data.scripts.emplace(word, std::move(s));
      return true;
    }
    if (f[0] != "break") {
      why = "unknown kind of line \"" + f[0] + "\"";
      return false;
    }
    std::string word;
    if (!Word(f[1], word)) {
      why = "a word is 1 to 39 Windows-1252 characters";
      return false;
    }
    std::vector<Break> breaks;
    for (size_t i = 2; i < f.size(); ++i) {
      Break b;
      if (!ParseBreak(f[i], word.size(), b, why)) return false;
      // DH_DHYPH takes the last fitting break as the rightmost one, which holds only if positions
      // strictly ascend.
      if (!breaks.empty() && b.position <= breaks.back().position) {
        why = "breaks in ascending order, each once";
        return false;
      }
      breaks.push_back(b);
    }
    data.words.emplace(word, std::move(breaks));
    return true;
  });
  if (ok) out = std::move(data);
  return ok;
}

bool ReadSynonymFile(const std::string& path, SynonymData& out, std::string& error) {
  out = SynonymData();
  SynonymData data;
  const bool ok = ReadLines(path, "dhco40 1", error, [&](const std::vector<std::string>& f, std::string& why) {
    if (f.size() < 2) return false;
    // Break and script lines are passed over unchecked, but an unknown kind still refuses the
    // file.
    if (f[0] != "synonyms") return f[0] == "break" || f[0] == "script";
    std::string word, text;
    if (f.size() != 3 || !Word(f[1], word) || !TextField(f[2], text)) {
      why = "synonyms: a word and one Windows-1252 text";
      return false;
    }
    data.words.emplace(word, text);
    return true;
  });
  if (ok) out = std::move(data);
  return ok;
}

}  // namespace dm
