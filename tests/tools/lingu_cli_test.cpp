// lingu as an ispell/aspell for editors: its command line, the text it does
// not check, the personal dictionary and plain word lists, and the
// program's pipe protocol, list mode and file checks on the English data.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/command_output.h"
#include "tests/support/temp_dir.h"
#include "tools/lingu/command_line.h"
#include "tools/lingu/personal_words.h"
#include "tools/lingu/skipped_text.h"

namespace {

using lingu::host::CommandLine;

bool parse(std::vector<std::string> args, CommandLine& out, std::string& error) {
  args.insert(args.begin(), "lingu");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  return lingu::host::parse_command_line(static_cast<int>(argv.size()), argv.data(), out, error);
}

struct ParseCase {
  std::vector<std::string> args;
  const char* command;  // null: refused
  const char* lang;
  const char* personal;
  std::vector<std::string> rest;
};

TEST(LinguCommandLine, TakesIspellAndAspellOptions) {
  const ParseCase cases[] = {
      {{"-a", "-m", "-B", "-d", "en_US", "-p", "/tmp/w"}, "pipe", "en_US", "/tmp/w", {}},
      {{"-a", "--encoding=utf-8", "-den_GB", "-p/tmp/x"}, "pipe", "en_GB", "/tmp/x", {}},
      {{"-l", "--lang=british"}, "list", "british", "", {}},
      {{"list", "--dict", "american", "a.txt"}, "list", "american", "", {"a.txt"}},
      {{"-vv"}, "version", "en-US", "", {}},
      {{"--version"}, "version", "en-US", "", {}},
      {{"check", "helo", "--", "-x", "--lang"}, "check", "en-US", "", {"helo", "-x", "--lang"}},
      {{"check", "-t", "-w", "_", "-C", "-S", "", "word"}, "check", "en-US", "", {"word"}},
      {{"--personal", "p.txt", "pipe"}, "pipe", "en-US", "p.txt", {}},
      // No option is ever taken as a word.
      {{"check", "helo", "-x"}, nullptr, "", "", {}},
      {{"check", "--langx", "en"}, nullptr, "", "", {}},
      {{"-d"}, nullptr, "", "", {}},
      {{"check", "--data", ""}, nullptr, "", "", {}},
      {{"check", "--encoding", "ebcdic"}, nullptr, "", "", {}},
      {{"frobnicate"}, nullptr, "", "", {}},
      {{}, nullptr, "", "", {}},
  };
  for (const ParseCase& c : cases) {
    CommandLine out;
    std::string error;
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    const bool ok = parse(c.args, out, error);
    if (c.command == nullptr) {
      EXPECT_FALSE(ok) << shown;
      EXPECT_FALSE(error.empty()) << shown;
      continue;
    }
    ASSERT_TRUE(ok) << shown << error;
    EXPECT_EQ(out.command, c.command) << shown;
    EXPECT_EQ(out.lang, c.lang) << shown;
    EXPECT_EQ(out.personal, c.personal) << shown;
    EXPECT_EQ(out.args, c.rest) << shown;
  }
  CommandLine out;
  std::string error;
  ASSERT_TRUE(parse({"-a", "-i", "ISO-8859-1", "-t"}, out, error));
  EXPECT_EQ(out.encoding, "iso-8859-1");
  EXPECT_TRUE(out.tex);
  EXPECT_FALSE(parse({"check", "helo", "-x"}, out, error));
  EXPECT_EQ(error, "unknown option -x");
}

TEST(LinguSkippedText, BlanksWhatIsNotProse) {
  const struct {
    const char* line;
    bool tex;
    const char* kept;
  } cases[] = {
      {"see http://exmaple.com/a?b=c, now", false, "see                         , now"},
      {"(www.fooo.org) ok", false, "(            ) ok"},
      {"mail bar@exmaple.com.", false, "mail                ."},
      {"at /usr/lib/libfoo.so and ~/x/y or ../up", false, "at                    and       or      "},
      {"input/output and/or", false, "input/output and/or"},
      {"a@b is no address", false, "a@b is no address"},
      {"caf\xC3\xA9 http://\xC3\xA9t\xC3\xA9 x", false, "caf\xC3\xA9            x"},
      {"\\textbf[opt]{word} % comment", true, "            {word}          "},
      {"100\\% sure \\\\ ok", true, "100   sure    ok"},
      {"\\textbf[opt]{word}", false, "\\textbf[opt]{word}"},
      // Letters beyond ASCII, one blank a character.
      {"\\emph[x]{caf\xC3\xA9} % \xC3\xA9", true, "        {caf\xC3\xA9}    "},
      {"\xC3\xA9 ~/\xC3\xA9t\xC3\xA9 (/tmp/x) \xC3\xA9", false, "\xC3\xA9       (      ) \xC3\xA9"},
      // A backslash before a letter beyond ASCII, invalid UTF-8 in a URL
      // and before a path, a euro sign in an optional argument.
      {"\\\xC3\xA9t\xC3\xA9 x", true, "  t\xC3\xA9 x"},
      {"a http://\xFF\xC3(x b", false, "a             b"},
      {"\xE2\x80" "A /tmp/\xE2\x82\xAC", false, "\xE2\x80" "A       "},
      {"\\emph[\xE2\x82\xAC]{x}", true, "        {x}"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(lingu::host::blank_skipped(c.line, c.tex), c.kept) << c.line;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The quick test says a line may hold text to skip wherever a mark stands
// in it (a '/', '@', "ww.", and in TeX mode '\' or '%'), at any place of
// lines of any length, and no for a line without one; a line it says no
// to is never changed by the blanking.
TEST(LinguSkippedText, EveryMarkAtEveryPlaceIsSeen) {
  struct Mark {
    const char* text;
    bool plain;  // seen outside TeX mode
  };
  const Mark marks[] = {{"/", true}, {"@", true}, {"ww.", true}, {"WW.", true},
                        {"\\", false}, {"%", false}, {"w.", false}, {".", false}};
  for (size_t length = 3; length <= 40; ++length) {
    for (size_t at = 0; at + 3 <= length; ++at) {
      for (const Mark& m : marks) {
        std::string line(length, 'a');
        if (at % 3 == 1) line[0] = ' ';
        line.replace(at, std::strlen(m.text), m.text);
        for (const bool tex : {false, true}) {
          const bool expected = m.plain || (tex && std::strcmp(m.text, "\\") == 0) ||
                                (tex && std::strcmp(m.text, "%") == 0);
          const bool seen = lingu::host::may_hold_skipped_text(line, tex);
          EXPECT_EQ(seen, expected) << line << " tex " << tex;
          if (!seen) {
            EXPECT_EQ(lingu::host::blank_skipped(line, tex), line) << line;
          }
        }
      }
    }
  }
}

TEST(LinguPersonalWords, KeepsEveryLineAndSavesAtomically) {
  lingu::test::TempDir dir;
  const std::string path = dir.path() + "/words.txt";
  // Lines that are no words (blanks, invalid UTF-8, a NUL) stay as they are.
  const std::string original = std::string("Paris\nfoo bar\n\xFF\xFE\nzork\n") + '\0' + "x\nna\xC3\xAFve";
  write_file(path, original);
  lingu::host::PersonalWords words;
  std::string error;
  ASSERT_TRUE(words.load(path, error)) << error;
  EXPECT_TRUE(words.contains("Paris"));
  EXPECT_TRUE(words.contains("PARIS"));
  EXPECT_FALSE(words.contains("paris"));
  EXPECT_TRUE(words.contains("zork"));
  EXPECT_TRUE(words.contains("Zork"));
  EXPECT_TRUE(words.contains("ZORK"));
  EXPECT_TRUE(words.contains("na\xEFve"));  // host code
  EXPECT_FALSE(words.contains("foo"));
  ASSERT_TRUE(words.save(error)) << error;  // nothing changed: nothing written
  EXPECT_EQ(read_file(path), original);
  EXPECT_TRUE(words.add("frobnicate"));
  EXPECT_FALSE(words.add("tab\tin"));
  ASSERT_TRUE(words.save(error)) << error;
  EXPECT_EQ(read_file(path), original + "\nfrobnicate\n");
  lingu::host::PersonalWords again;
  ASSERT_TRUE(again.load(path, error)) << error;
  EXPECT_TRUE(again.contains("frobnicate"));
  // Only the list is left in the folder.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1);
}

TEST(LinguPersonalWords, WritesThroughALinkAndRefusesFolders) {
  lingu::test::TempDir dir;
  const std::string target = dir.path() + "/real.txt";
  const std::string link = dir.path() + "/link.txt";
  write_file(target, "alpha\n");
  ASSERT_EQ(symlink("real.txt", link.c_str()), 0);
  lingu::host::PersonalWords words;
  std::string error;
  ASSERT_TRUE(words.load(link, error)) << error;
  EXPECT_TRUE(words.add("beta"));
  ASSERT_TRUE(words.save(error)) << error;
  struct stat st;
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(read_file(target), "alpha\nbeta\n");

  // Words another run saved meanwhile are kept.
  lingu::host::PersonalWords other;
  ASSERT_TRUE(other.load(link, error)) << error;
  EXPECT_TRUE(words.add("delta"));
  EXPECT_TRUE(other.add("epsilon"));
  ASSERT_TRUE(other.save(error)) << error;
  ASSERT_TRUE(words.save(error)) << error;
  EXPECT_EQ(read_file(target), "alpha\nbeta\ndelta\nepsilon\n");

  lingu::host::PersonalWords folder;
  EXPECT_FALSE(folder.load(dir.path(), error));
  // A save that cannot be made keeps the old file and says so.
  if (geteuid() != 0) {
    ASSERT_EQ(chmod(dir.path().c_str(), 0500), 0);
    EXPECT_TRUE(words.add("gamma"));
    EXPECT_FALSE(words.save(error));
    EXPECT_FALSE(error.empty());
    ASSERT_EQ(chmod(dir.path().c_str(), 0700), 0);
    EXPECT_EQ(read_file(target), "alpha\nbeta\ndelta\nepsilon\n");
  }
}

using Outcome = lingu::test::CommandOutcome;

Outcome run(const std::string& command) { return lingu::test::RunCommand(command); }

bool have_data() { return std::ifstream(std::string(LINGU_TEST_DATA) + "/01-spell.dat").good(); }

class LinguProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have_data()) GTEST_SKIP() << "the English data was not built";
    lingu_ = "LINGU_DICT_DIR='" + dir_.path() + "' LINGU_CONFIG='" + dir_.path() + "/registry' " +
             LINGU_HOST_PATH + " --data " + LINGU_TEST_DATA;
  }
  Outcome pipe(const std::string& input, const std::string& options = "") {
    write_file(dir_.path() + "/input", input);
    return run(lingu_ + " -a " + options + " < '" + dir_.path() + "/input' 2>/dev/null");
  }
  lingu::test::TempDir dir_;
  std::string lingu_;
};

TEST_F(LinguProgram, PipeAnswersAsAspell) {
  const Outcome r = pipe(
      "$helo wrld\n\n$$ra helo,hello\n$$l\n$$cr lang\n$$cr nosuchkey\n$$cs sug-mode,fast\n~x\n"
      "?helo\n+\n\\textbf[helo]{wrld} % helo\n-\nhttp://helo.example bar@helo.example\n");
  const std::string expected_prefix = "@(#) International Ispell Version 3.1.20 (but really lingu ";
  ASSERT_EQ(r.out.rfind(expected_prefix, 0), 0u) << r.out;
  std::istringstream lines(r.out.substr(r.out.find('\n') + 1));
  std::vector<std::string> got;
  for (std::string line; std::getline(lines, line);) got.push_back(line.substr(0, line.find(':')));
  const std::vector<std::string> expected = {
      "& helo 20 1", "& wrld 5 6", "",  // "$" and a word: text, the "$" counted
      "en_US", "en_US", "",             // $$l, $$cr lang, an unknown key's empty answer
      "& helo 20 1", "",                // "?" lines are text
      "& wrld 5 14", "",                // TeX mode: command, option and comment skipped
      "",                               // a URL and an address: nothing to check
  };
  EXPECT_EQ(got, expected) << r.out;
}

// A file of the component layer's user dictionaries.
bool is_dictionary_file(const std::string& path) {
  return read_file(path).rfind(std::string("\0\x06" "DKTQN2", 8), 0) == 0;
}

TEST_F(LinguProgram, PersonalWordsLastAcrossRuns) {
  // -p naming a file that does not exist: the personal dictionary is made there.
  const std::string personal = dir_.path() + "/mine.txt";
  Outcome r = pipe("*frobnicate\n&Blorpish\n@zorkmid\nfrobnicate blorpish Blorpish zorkmid\n#\n",
                   "-p " + personal);
  EXPECT_NE(r.out.find("\n*\n*\n*\n*\n\n"), std::string::npos) << r.out;
  EXPECT_TRUE(is_dictionary_file(personal)) << read_file(personal);
  r = pipe("frobnicate zorkmid Frobnicate FROBNICATE\n", "-p " + personal);
  // frobnicate is known (with a first capital and in capitals too),
  // zorkmid (accepted for one run only) is not.
  EXPECT_TRUE(r.out.find("\n*\n# zorkmid 11\n*\n*\n") != std::string::npos ||
              r.out.find("\n*\n& zorkmid ") != std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("Frobnicate"), std::string::npos) << r.out;
  // Without -p: personal.dic of the user's dictionary directory, made on
  // the first word, active and listed, known in the next run.
  pipe("*quuxify\n#\n");
  EXPECT_TRUE(is_dictionary_file(dir_.path() + "/personal.dic"));
  EXPECT_EQ(run(lingu_ + " dict show personal.dic").out, "quuxify\n");
  const std::string registry = read_file(dir_.path() + "/registry");
  const size_t active = registry.find("Active-Dictionaries=");
  ASSERT_NE(active, std::string::npos) << registry;
  EXPECT_NE(registry.substr(active, registry.find('\n', active) - active).find("personal.dic"),
            std::string::npos)
      << registry;
  EXPECT_EQ(pipe("quuxify\n").out.substr(pipe("quuxify\n").out.find('\n')), "\n*\n\n");
  // An empty file becomes the dictionary too.
  const std::string empty = dir_.path() + "/empty.txt";
  write_file(empty, "");
  pipe("*zorkmid\n#\n", "-p " + empty);
  EXPECT_TRUE(is_dictionary_file(empty)) << read_file(empty);
  // A folder is no personal dictionary.
  EXPECT_EQ(run(lingu_ + " -a -p " + dir_.path() + " </dev/null 2>/dev/null").status, 2);
}

// The plain word lists of earlier versions are read and never rewritten
// in another form; new words go into the personal dictionary.
TEST_F(LinguProgram, PlainWordListsStayKnown) {
  const std::string plain = dir_.path() + "/words.txt";
  write_file(plain, "legacyword\n#comment line\nsecondword\n");
  write_file(dir_.path() + "/personal-words.txt", "olddefault\n");
  Outcome r = pipe("legacyword secondword olddefault\n*freshword\n#\n", "-p " + plain);
  EXPECT_NE(r.out.find("\n*\n*\n*\n\n"), std::string::npos) << r.out;
  EXPECT_EQ(read_file(plain), "legacyword\n#comment line\nsecondword\n");
  EXPECT_EQ(run(lingu_ + " dict show personal.dic").out, "freshword\n");
  r = run("echo 'legacyword freshword olddefault helo' | " + lingu_ + " list -p " + plain);
  EXPECT_EQ(r.out, "helo\n");
  // Without -p the old default list is still read.
  r = run("echo 'olddefault freshword legacyword' | " + lingu_ + " list");
  EXPECT_EQ(r.out, "legacyword\n");
}

// A personal dictionary reached through a symbolic link is stored over the
// link's target; one that cannot be written passes its words to the plain list.
TEST_F(LinguProgram, PersonalDictionaryLinksAndReadOnlyFiles) {
  const std::string real = dir_.path() + "/real.dic";
  const std::string link = dir_.path() + "/link.dic";
  pipe("*frobnicate\n#\n", "-p " + real);
  ASSERT_EQ(symlink("real.dic", link.c_str()), 0);
  pipe("*blorpish\n#\n", "-p " + link);
  struct stat st;
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(run("echo 'frobnicate blorpish' | " + lingu_ + " list -p " + real).out, "");
  if (geteuid() == 0) return;  // root writes read-only files
  ASSERT_EQ(chmod(real.c_str(), 0444), 0);
  pipe("*quuxify\n#\n", "-p " + real);
  EXPECT_EQ(read_file(dir_.path() + "/personal-words.txt"), "quuxify\n");
  EXPECT_EQ(run("echo 'frobnicate blorpish quuxify' | " + lingu_ + " list -p " + real).out, "");
}

// Letters-only words (the English tokens split at digits).
std::string nth_word(int i) {
  char letters[8] = {'z', 'q'};
  size_t n = 2;
  for (int k = i; (k > 0 || n < 5) && n < sizeof letters; k /= 26) letters[n++] = static_cast<char>('a' + k % 26);
  return std::string(letters, n);
}

// Two runs that add words at once (an editor's two lingu processes): the
// one that stores last keeps the other's words; when both no longer fit in
// the dictionary's 2000 entries, its own go to the plain list.
TEST_F(LinguProgram, TwoRunsAddingWordsKeepBoth) {
  for (int prefilled : {1, 1999}) {
    const std::string dic = dir_.path() + "/both" + std::to_string(prefilled) + ".dic";
    std::string input;
    std::string words;
    for (int i = 0; i < prefilled; ++i) {
      const std::string w = nth_word(i);
      input.append(1, '*').append(w).append(1, '\n');
      words.append(w).append(1, ' ');
    }
    pipe(input + "#\n", "-p " + dic);
    // The first run reads the dictionary at once (a wrong word is looked
    // up in it), then waits while the second adds and stores its word.
    const std::string first = "(printf 'zzxqv\\n'; sleep 2; printf '*blorpish\\n#\\n') | " + lingu_ +
                              " -a -p " + dic + " >/dev/null 2>&1 &";
    const std::string second = "sleep 0.5; printf '*quuxify\\n#\\n' | " + lingu_ + " -a -p " + dic +
                               " >/dev/null 2>&1; wait";
    ASSERT_EQ(run("{ " + first + " " + second + "; }").status, 0);
    write_file(dir_.path() + "/words", words + "blorpish quuxify zzxqv\n");
    EXPECT_EQ(run(lingu_ + " list -p " + dic + " < '" + dir_.path() + "/words'").out, "zzxqv\n") << prefilled;
  }
  EXPECT_EQ(read_file(dir_.path() + "/personal-words.txt"), "blorpish\n");
}

// A word the dictionary cannot take (its 2000 entries full) goes to the
// plain list: no word added is lost.
TEST_F(LinguProgram, AFullDictionaryLosesNoWord) {
  std::string input;
  std::vector<std::string> words;
  for (int i = 0; i < 2003; ++i) {
    const std::string w = nth_word(i);
    words.push_back(w);
    input += "*" + w + "\n";
  }
  input += "#\n";
  pipe(input);
  const Outcome shown = run(lingu_ + " dict show personal.dic");
  EXPECT_EQ(std::count(shown.out.begin(), shown.out.end(), '\n'), 2000);
  const std::string plain = read_file(dir_.path() + "/personal-words.txt");
  EXPECT_EQ(std::count(plain.begin(), plain.end(), '\n'), 3) << plain;
  std::string all;
  for (const std::string& w : words) all += w + " ";
  write_file(dir_.path() + "/all", all + "\n");
  EXPECT_EQ(run(lingu_ + " list < '" + dir_.path() + "/all'").out, "");
}

// Hungarian goes to the engine in its code page: a word with a letter
// outside Windows-1252 goes to the plain list, the others to the
// dictionary; both are known in the next run.
TEST_F(LinguProgram, HungarianWordsOutsideTheDictionariesCodeStayKnown) {
  if (!std::ifstream(std::string(LINGU_TEST_DATA) + "/36-spell.dat").good())
    GTEST_SKIP() << "the Hungarian data was not built";
  const std::string words = "z\xC5\x91rkmid z\xC3\xA1rkmid";  // zőrkmid zárkmid
  Outcome r = run("echo '" + words + "' | " + lingu_ + " list --lang hu-HU");
  ASSERT_EQ(r.out, "z\xC5\x91rkmid\nz\xC3\xA1rkmid\n");
  pipe("*z\xC5\x91rkmid\n*z\xC3\xA1rkmid\n#\n", "--lang hu-HU");
  EXPECT_EQ(read_file(dir_.path() + "/personal-words.txt"), "z\xC5\x91rkmid\n");
  EXPECT_EQ(run(lingu_ + " dict show personal.dic").out, "z\xC3\xA1rkmid\n");
  EXPECT_EQ(run("echo '" + words + "' | " + lingu_ + " list --lang hu-HU").out, "");
}

// The options of lingu options decide words in capitals and with digits.
TEST_F(LinguProgram, SpellOptionsDecideCapitalsAndDigits) {
  Outcome r = run("echo 'TEH IPHONE helo2 x86' | " + lingu_ + " list");
  EXPECT_EQ(r.out, "helo\n");
  ASSERT_EQ(run(lingu_ + " options IsSpellUpperCase=true").status, 0);
  r = run(lingu_ + " check TEH IPHONE");
  EXPECT_EQ(r.out.rfind("TEH: THE", 0), 0u) << r.out;
  EXPECT_EQ(r.out.find("IPHONE"), std::string::npos) << r.out;
  ASSERT_EQ(run(lingu_ + " options IsSpellWithDigits=true").status, 0);
  // Words with digits are then checked whole, in English too.
  r = run("echo 'helo2' | " + lingu_ + " list");
  EXPECT_EQ(r.out, "helo2\n");
}

// A user dictionary's entries reach check and hyphenate through the services.
TEST_F(LinguProgram, UserDictionariesThroughTheServices) {
  ASSERT_EQ(run(lingu_ + " dict new mine").status, 0);
  ASSERT_EQ(run(lingu_ + " dict add mine gri=bble=fix").status, 0);
  ASSERT_EQ(run(lingu_ + " dict new wrong --negative").status, 0);
  ASSERT_EQ(run(lingu_ + " dict add wrong thru through").status, 0);
  // An empty word is refused and nothing is written.
  for (const char* name : {"mine", "wrong"}) {
    const std::string file = dir_.path() + "/" + name + ".dic";
    const std::string before = read_file(file);
    const Outcome refused = run(lingu_ + " dict add " + name + " '' 2>&1");
    EXPECT_EQ(refused.status, 2) << name;
    EXPECT_EQ(refused.out, "lingu: dict add takes a word, not an empty text\n") << name;
    EXPECT_EQ(read_file(file), before) << name;
  }
  Outcome r = run(lingu_ + " check gribblefix thru");
  EXPECT_EQ(r.out.rfind("thru: through", 0), 0u) << r.out;
  EXPECT_EQ(r.out.find("gribble"), std::string::npos) << r.out;
  if (!std::ifstream(std::string(LINGU_TEST_DATA) + "/01-hyph.dat").good()) return;
  r = run(lingu_ + " hyphenate gribblefix hyphenation");
  EXPECT_EQ(r.out, "gri-bble-fix\nhy-phen-ation\n");
  r = run(lingu_ + " hyphenate --max 8 hyphenation gribblefix");
  EXPECT_EQ(r.out, "hyphen-ation\ngribble-fix\n");
  EXPECT_EQ(run(lingu_ + " hyphenate --max 0 hyphenation 2>&1").status, 2);
}

// A personal dictionary named with -p is searched whatever its language,
// and with a first capital by its small-letter form; other
// dictionaries of the list only for their own language.
TEST_F(LinguProgram, PersonalDictionaryOfAnotherLanguage) {
  ASSERT_EQ(run(lingu_ + " dict new brit --lang en-GB").status, 0);
  ASSERT_EQ(run(lingu_ + " dict add brit zorbleflux").status, 0);
  struct Case {
    const char* options;
    const char* wrong;  // what list prints
  };
  const Case cases[] = {
      {"-p brit.dic", "helo\n"},
      {"", "zorbleflux\nZorbleflux\nhelo\n"},  // words in capitals pass
      {"--lang en-GB", "helo\n"},
  };
  for (const Case& c : cases) {
    std::string options = c.options;
    if (options.rfind("-p ", 0) == 0) options = "-p '" + dir_.path() + "/" + options.substr(3) + "'";
    const Outcome r =
        run("echo 'zorbleflux Zorbleflux ZORBLEFLUX helo' | " + lingu_ + " list " + options);
    EXPECT_EQ(r.out, c.wrong) << c.options;
  }
}

// Greek and Russian user dictionaries take their words from the command
// line in the set those languages' words are checked in, and check accepts
// them; a letter outside that set is refused and named. A dictionary of
// every language keeps Windows-1252.
TEST_F(LinguProgram, GreekAndRussianDictionariesFromTheCommandLine) {
  struct Case {
    const char* tag;
    const char* data;
    const char* word;   // UTF-8
    const char* bytes;  // the word in the language's set, as the file holds it
  };
  const Case cases[] = {
      {"el-GR", "30-spell.dat", "\xCE\xBE\xCF\x85\xCE\xBB\xCE\xBF\xCF\x86\xCE\xAC\xCE\xBA\xCE\xB1",
       "\xEE\xF5\xEB\xEF\xF6\xDC\xEA\xE1"},
      {"ru-RU", "07-spell.dat", "\xD0\xB7\xD1\x8E\xD0\xB7\xD1\x8F\xD0\xB1\xD1\x80\xD0\xB8\xD0\xBA",
       "\xD7\xEE\xD7\xEF\xD1\xE0\xD8\xDA"},
  };
  int checked = 0;
  for (const Case& c : cases) {
    if (!std::ifstream(std::string(LINGU_TEST_DATA) + "/" + c.data).good()) continue;
    ++checked;
    const std::string name = std::string("own-") + c.tag;
    const std::string word = c.word;
    const std::string list = "printf '%s\\n' '" + word + "' | " + lingu_ + " list --lang " + c.tag;
    ASSERT_EQ(run(list).out, word + "\n") << c.tag;
    ASSERT_EQ(run(lingu_ + " dict new " + name + " --lang " + c.tag).status, 0);
    Outcome r = run(lingu_ + " dict add " + name + " '" + word + "' 2>&1");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(run(lingu_ + " dict show " + name).out, word + "\n") << c.tag;
    const std::string file = read_file(dir_.path() + "/" + name + ".dic");
    EXPECT_NE(file.find(c.bytes), std::string::npos) << c.tag;
    EXPECT_EQ(run(list).out, "") << c.tag;
    r = run(lingu_ + " dict add " + name + " 'caf\xC3\xA9s' 2>&1");
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find("caf\xC3\xA9s has a character outside ISO 8859-"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(": \xC3\xA9\n"), std::string::npos) << r.out;
    EXPECT_EQ(run(lingu_ + " dict remove " + name + " '" + word + "'").status, 0) << c.tag;
    EXPECT_EQ(run(list).out, word + "\n") << c.tag;
  }
  if (checked == 0) GTEST_SKIP() << "neither the Greek nor the Russian data was built";
  // A dictionary of every language stays in Windows-1252.
  ASSERT_EQ(run(lingu_ + " dict new every").status, 0);
  Outcome r = run(lingu_ + " dict add every '\xCE\xB1\xCE\xB2' 2>&1");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("outside Windows-1252: \xCE\xB1 \xCE\xB2\n"), std::string::npos) << r.out;
  ASSERT_EQ(run(lingu_ + " dict add every 'caf\xC3\xA9s'").status, 0);
  EXPECT_EQ(run(lingu_ + " dict show every").out, "caf\xC3\xA9s\n");
}

// An entry of a dictionary of every language matches the same letters in a
// language checked in another set (Greek, Czech), not the same byte: é and
// the Greek ι share 0xE9, è and the Czech č share 0xE8, while Š lies at 0x8A
// in Windows-1252 and at 0xA9 in ISO 8859-2.
TEST_F(LinguProgram, EveryLanguageEntriesMatchTheirLettersInEverySet) {
  struct Case {
    const char* tag;
    const char* data;
    const char* entry;  // UTF-8, added to a dictionary of every language
    const char* typed;  // UTF-8, the word of the text
    bool accepted;
  };
  const Case cases[] = {
      {"el-GR", "30-spell.dat", "caf\xC3\xA9", "caf\xCE\xB9", false},
      {"cs-CZ", "42-spell.dat", "\xC3\xA8" "ajx", "\xC4\x8D" "ajx", false},
      {"cs-CZ", "42-spell.dat", "\xC5\xA0kodax", "\xC5\xA0kodax", true},
      {"cs-CZ", "42-spell.dat", "kav\xC3\xA1rnax", "kav\xC3\xA1rnax", true},
      // A word in small letters, typed with a first capital.
      {"cs-CZ", "42-spell.dat", "\xC5\xA1kodaxz", "\xC5\xA0kodaxz", true},
      {"en-US", "01-spell.dat", "zumb\xC3\xA9x", "zumb\xC3\xA9x", true},
  };
  ASSERT_EQ(run(lingu_ + " dict new every").status, 0);
  int checked = 0;
  for (const Case& c : cases) {
    if (!std::ifstream(std::string(LINGU_TEST_DATA) + "/" + c.data).good()) continue;
    ++checked;
    const std::string typed = c.typed;
    const std::string list = "printf '%s\\n' '" + typed + "' | " + lingu_ + " list --lang " + c.tag;
    ASSERT_EQ(run(list).out, typed + "\n") << c.tag << " " << typed;
    const Outcome added = run(lingu_ + " dict add every '" + c.entry + "' 2>&1");
    ASSERT_EQ(added.status, 0) << added.out;
    EXPECT_EQ(run(list).out, c.accepted ? "" : typed + "\n") << c.tag << " " << typed;
  }
  if (checked == 0) GTEST_SKIP() << "no data was built";
}

// "&word" in pipe mode adds the word in small letters in the Greek, Russian
// and Hungarian/Polish sets too, whose letters the Windows-1252 byte rule
// does not cover.
TEST_F(LinguProgram, PipeAddsWordsInSmallLettersInEverySet) {
  struct Case {
    const char* tag;
    const char* data;
    const char* capitals;  // UTF-8
    const char* small;
  };
  const Case cases[] = {
      // Ξυλοφάκα, ΞΥΛΟΦΆΚΑ: ξυλοφάκα
      {"el-GR", "30-spell.dat", "\xCE\x9E\xCF\x85\xCE\xBB\xCE\xBF\xCF\x86\xCE\xAC\xCE\xBA\xCE\xB1",
       "\xCE\xBE\xCF\x85\xCE\xBB\xCE\xBF\xCF\x86\xCE\xAC\xCE\xBA\xCE\xB1"},
      {"el-GR", "30-spell.dat", "\xCE\x9E\xCE\xA5\xCE\x9B\xCE\x9F\xCE\xA6\xCE\x86\xCE\x9A\xCE\x91",
       "\xCE\xBE\xCF\x85\xCE\xBB\xCE\xBF\xCF\x86\xCE\xAC\xCE\xBA\xCE\xB1"},
      // ЗЮЗЯБРИК: зюзябрик
      {"ru-RU", "07-spell.dat", "\xD0\x97\xD0\xAE\xD0\x97\xD0\xAF\xD0\x91\xD0\xA0\xD0\x98\xD0\x9A",
       "\xD0\xB7\xD1\x8E\xD0\xB7\xD1\x8F\xD0\xB1\xD1\x80\xD0\xB8\xD0\xBA"},
      // Code page 4250 keeps Ą Ł Ľ Ś Š Ş Ź Ż 0x20 below their small letters
      // (at 0x91 to 0x9F): ZAŻÓŁĆŁĄŚŹŠĽŞ, Łódźkašľ
      {"hu-HU", "36-spell.dat",
       "ZA\xC5\xBB\xC3\x93\xC5\x81\xC4\x86\xC5\x81\xC4\x84\xC5\x9A\xC5\xB9\xC5\xA0\xC4\xBD\xC5\x9E",
       "za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87\xC5\x82\xC4\x85\xC5\x9B\xC5\xBA\xC5\xA1\xC4\xBE\xC5\x9F"},
      {"pl-PL", "48-spell.dat",
       "ZA\xC5\xBB\xC3\x93\xC5\x81\xC4\x86\xC5\x81\xC4\x84\xC5\x9A\xC5\xB9\xC5\xA0\xC4\xBD\xC5\x9E",
       "za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87\xC5\x82\xC4\x85\xC5\x9B\xC5\xBA\xC5\xA1\xC4\xBE\xC5\x9F"},
      {"hu-HU", "36-spell.dat", "\xC5\x81\xC3\xB3" "d\xC5\xBA" "ka\xC5\xA1\xC4\xBE",
       "\xC5\x82\xC3\xB3" "d\xC5\xBA" "ka\xC5\xA1\xC4\xBE"},
  };
  int checked = 0;
  for (const Case& c : cases) {
    if (!std::ifstream(std::string(LINGU_TEST_DATA) + "/" + c.data).good()) continue;
    ++checked;
    const std::string small = c.small;
    const std::string list = "printf '%s\\n' '" + small + "' | " + lingu_ + " list --lang " + c.tag;
    std::filesystem::remove(dir_.path() + "/personal-words.txt");
    ASSERT_EQ(run(list).out, small + "\n") << c.tag;
    const Outcome r = pipe(std::string("&") + c.capitals + "\n", std::string("--lang ") + c.tag);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(run(list).out, "") << c.tag << " " << read_file(dir_.path() + "/personal-words.txt");
  }
  if (checked == 0) GTEST_SKIP() << "no Greek, Russian, Hungarian or Polish data was built";
}

TEST_F(LinguProgram, ListAndFileChecks) {
  const std::string file = dir_.path() + "/text.txt";
  write_file(file, "A speling error.\nTwo erors, see www.exmaple.org, two erors.\n");
  Outcome r = run(lingu_ + " list < '" + file + "'");
  EXPECT_EQ(r.out, "speling\nerors\nerors\n");
  EXPECT_EQ(r.status, 0);
  r = run(lingu_ + " -l " + file);
  EXPECT_EQ(r.out, "speling\nerors\nerors\n");
  r = run(lingu_ + " check " + file);
  EXPECT_EQ(r.out.rfind(file + ":1:3: speling: spelling", 0), 0u) << r.out;
  EXPECT_NE(r.out.find(file + ":2:5: erors: errors"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(file + ":2:37: erors: errors"), std::string::npos) << r.out;
  // All-capital forms of mixed-case words, words with digits.
  r = run(lingu_ + " check IPHONE \"O'BRIEN\" MCDONALD x86");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.status, 0);
  r = run(lingu_ + " check helo -x 2>&1");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out.rfind("lingu: unknown option -x\n", 0), 0u) << r.out;
}

// The answers of one pipe-mode line: each answer's word and character
// offset ("& word count offset: ..." or "# word offset", "*" for a word
// found, without an offset), up to the blank line that ends them.
struct Answer {
  std::string word;
  long offset;
};
bool line_answers(const std::string& out, std::vector<Answer>& answers) {
  std::istringstream lines(out.substr(out.find('\n') + 1));  // past the banner
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) return true;
    if (line == "*") {
      answers.push_back({"*", 0});
      continue;
    }
    std::istringstream fields(line);
    std::string kind, word, count, offset;
    fields >> kind >> word;
    if (kind == "&") fields >> count;
    fields >> offset;
    if ((kind != "&" && kind != "#") || offset.empty()) return false;
    answers.push_back({word, std::stol(offset)});
  }
  return false;  // no blank line: the answers did not all arrive
}

// 10 MB of words beyond ASCII on one line, with URLs, paths and addresses
// to skip in it: every word is answered as on a line of its own.
TEST_F(LinguProgram, TenMegabytesOnOneLineAreAnswered) {
  const std::string unit =
      "caf\xC3\xA9 sp\xC3\xA9ling /usr/b\xC3\xAFn w\xC3\xB6rd http://ex\xC3\xA4mple.com/\xC3\xA4 "
      "na\xC3\xAFve m\xC3\xA4il@ex\xC3\xA4mple.org, \xE2\x82\xAC\xFF \xC3\xBC" "ber ";
  // Characters of the unit: every byte but the continuations of UTF-8
  // sequences (the lone \xFF is a character of its own).
  size_t unitChars = 0;
  for (char c : unit) unitChars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  const std::string one = run("printf '%s\\n' '" + unit + "' | " + lingu_ + " list").out;
  ASSERT_FALSE(one.empty());
  std::vector<Answer> oneAnswers;
  ASSERT_TRUE(line_answers(pipe(unit + "\n").out, oneAnswers));
  ASSERT_FALSE(oneAnswers.empty());
  const size_t units = 10'000'000 / unit.size() + 1;
  std::string line;
  line.reserve(units * unit.size() + 1);
  for (size_t i = 0; i < units; ++i) line += unit;
  write_file(dir_.path() + "/long", line + "\n");
  const Outcome listed = run(lingu_ + " list < '" + dir_.path() + "/long'");
  EXPECT_EQ(listed.status, 0);
  std::string expected;
  for (size_t i = 0; i < units; ++i) expected += one;
  EXPECT_TRUE(listed.out == expected) << listed.out.size() << " bytes, not " << expected.size();
  std::vector<Answer> answers;
  ASSERT_TRUE(line_answers(pipe(line + "\n").out, answers));
  ASSERT_EQ(answers.size(), units * oneAnswers.size());
  for (size_t i = 0; i < answers.size(); ++i) {
    const Answer& want = oneAnswers[i % oneAnswers.size()];
    const long shift = want.word == "*" ? 0 : static_cast<long>((i / oneAnswers.size()) * unitChars);
    if (answers[i].word != want.word || answers[i].offset != want.offset + shift) {
      ADD_FAILURE() << "answer " << i << ": " << answers[i].word << " at " << answers[i].offset;
      break;
    }
  }
}

// Engine languages without data say why, with status 2.
TEST_F(LinguProgram, LanguagesWithoutDataSayWhy) {
  const Outcome r = run(lingu_ + " check --lang af-ZA word 2>&1");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("no data is built for"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Afrikaans word list"), std::string::npos) << r.out;
  // Czech and Russian have data of their own, which a data directory
  // without it names, with the build of that language's data (by its full
  // tag, whatever name the language was asked by; English is the default).
  lingu::test::TempDir empty;
  struct Missing {
    const char* asked;
    const char* file;
    const char* build;
  };
  const Missing files[] = {{"cs-CZ", "42-spell.dat", "tools/build-data --lang cs-CZ --out "},
                           {"ru", "07-spell.dat", "tools/build-data --lang ru-RU --out "},
                           {"brazilian", "55-spell.dat", "tools/build-data --lang pt-BR --out "},
                           {"en_GB", "44-spell.dat", "tools/build-data --out "}};
  for (const Missing& m : files) {
    const Outcome missing = run(std::string(LINGU_HOST_PATH) + " --data " + empty.path() +
                                " check --lang " + m.asked + " word 2>&1");
    EXPECT_EQ(missing.status, 2) << m.asked;
    EXPECT_NE(missing.out.find(std::string(m.file) + " is missing"), std::string::npos)
        << m.asked << ": " << missing.out;
    EXPECT_NE(missing.out.find(m.build + empty.path()), std::string::npos) << m.asked << ": " << missing.out;
  }
}

TEST_F(LinguProgram, EncodingsAndVersion) {
  const Outcome r = pipe("caf\xE9 h\xE9lo\n", "--encoding=iso-8859-1");
  EXPECT_NE(r.out.find("\n*\n& h\xE9lo "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("\xC3"), std::string::npos) << r.out;
  const Outcome v = run(lingu_ + " -vv");
  EXPECT_NE(v.out.find("(but really lingu "), std::string::npos);
  // Emacs speaks UTF-8 only with programs that answer as Aspell does.
  EXPECT_NE(v.out.find("(but really Aspell 0.60"), std::string::npos);
  EXPECT_EQ(run(lingu_ + " dicts").out,
            "ca\nca_ES\ncs\ncs_CZ\nda\nda_DK\nde\nde_CH\nde_DE\nel\nel_GR\nen\nen_GB\nen_US\nes\nes_ES\n"
            "fi\nfi_FI\nfr\nfr_FR\nhu\nhu_HU\nit\nit_IT\nnb\nnb_NO\nnl\nnl_NL\nnn\nnn_NO\npl\npl_PL\n"
            "pt\npt_BR\npt_PT\nru\nru_RU\nsv\nsv_SE\n");
  EXPECT_EQ(run(lingu_ + " config dict-dir").out, std::string(LINGU_TEST_DATA) + "/editors\n");
  EXPECT_EQ(read_file(std::string(LINGU_TEST_DATA) + "/editors/en.dat"), "special ' -*-\n");
}

TEST_F(LinguProgram, OutputThatCannotBeWrittenIsAnError) {
  const Outcome r = run(lingu_ + " check helo 2>&1 >/dev/full; echo \" $?\"");
  EXPECT_NE(r.out.find("lingu: cannot write to standard output"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" 4\n"), std::string::npos) << r.out;
}

}  // namespace

namespace {

// The manual page names every command and option that --help names.
TEST(LinguManual, AgreesWithHelp) {
  const Outcome help = run(std::string(LINGU_HOST_PATH) + " --help");
  ASSERT_EQ(help.status, 0);
  std::string manual = read_file(std::string(LINGU_SOURCE_DIR) + "/tools/lingu/lingu.1");
  ASSERT_FALSE(manual.empty());
  // roff writes a hyphen as "\-".
  std::string plain;
  for (size_t i = 0; i < manual.size(); ++i)
    if (!(manual[i] == '\\' && i + 1 < manual.size() && manual[i + 1] == '-')) plain += manual[i];
  std::istringstream words(help.out);
  int checked = 0;
  for (std::string w; words >> w;) {
    while (!w.empty() && (w.back() == ',' || w.back() == ')' || w.back() == ':')) w.pop_back();
    if (w.size() < 2 || w[0] != '-' || w == "--") continue;
    EXPECT_NE(plain.find(w), std::string::npos) << w;
    ++checked;
  }
  EXPECT_GT(checked, 10);
  for (const char* command : {"check", "list", "hyphenate", "pipe", "dicts", "config"})
    EXPECT_TRUE(plain.find(std::string(".B ") + command) != std::string::npos ||
                plain.find(std::string("\\fB") + command) != std::string::npos)
        << command;
}

// The inflected forms of WordNet's words over the English thesaurus.
TEST_F(LinguProgram, ThesaurusFormsOfWordNetWords) {
  if (!std::ifstream(std::string(LINGU_TEST_DATA) + "/01_thes.dat").good())
    GTEST_SKIP() << "the English thesaurus was not built";
  EXPECT_EQ(run(lingu_ + " thesaurus --forms house 2>&1").out, "house\nhouses\nhoused\nhousing\n");
  EXPECT_EQ(run(lingu_ + " thesaurus --forms House 2>&1").out, "house\nhouses\nhoused\nhousing\n");
  EXPECT_EQ(run(lingu_ + " thesaurus --forms stop --pos verb 2>&1").out,
            "stop\nstopped\nstopping\nstops\n");  // in index order
  EXPECT_EQ(run(lingu_ + " thesaurus --forms quickly --pos adv 2>&1").out,
            "quickly\nmore quickly\nmost quickly\n");
  EXPECT_EQ(run(lingu_ + " thesaurus --forms hot --pos adj 2>&1").out, "hot\nhotter\nhottest\n");
  // Irregular forms spelt otherwise than their base, and no "more good".
  EXPECT_EQ(run(lingu_ + " thesaurus --forms mouse --pos noun 2>&1").out, "mouse\nmice\n");
  EXPECT_EQ(run(lingu_ + " thesaurus --forms good --pos adj 2>&1").out, "good\nbest\nbetter\n");
  EXPECT_NE(run(lingu_ + " thesaurus --forms go --pos verb 2>&1").out.find("went\n"), std::string::npos);
  EXPECT_EQ(run(lingu_ + " thesaurus --forms be --pos verb 2>&1").out, "be\nbeen\nam\nare\nis\nwas\n");
  EXPECT_EQ(run(lingu_ + " thesaurus --forms zzzq 2>&1").status, 1);
  EXPECT_EQ(run(lingu_ + " thesaurus --forms house --pos thing 2>&1").status, 2);
}

// Every WordNet entry carries its synset's identifier; an antonym or a
// generic term refers to its own synset's entry, and the look-up shows none
// of it.
TEST_F(LinguProgram, ThesaurusCrossReferencesOfWordNetSynsets) {
  if (!std::ifstream(std::string(LINGU_TEST_DATA) + "/01_thes.dat").good())
    GTEST_SKIP() << "the English thesaurus was not built";
  // dog (n02084071) has the generic term canine (n02083346).
  const Outcome dog = run(lingu_ + " thesaurus --xref n02084071 2>&1");
  ASSERT_EQ(dog.status, 0) << dog.out;
  EXPECT_NE(dog.out.find("\tnoun: a member of the genus Canis"), std::string::npos) << dog.out;
  EXPECT_NE(dog.out.find("<ID UNIQID=n02084071><SY>dog<D1>"), std::string::npos) << dog.out;
  EXPECT_NE(dog.out.find("canine<UG>generic term<ID IDREF=n02083346>"), std::string::npos) << dog.out;
  const Outcome canine = run(lingu_ + " thesaurus --xref n02083346 2>&1");
  EXPECT_NE(canine.out.find("<ID UNIQID=n02083346><SY>canine<D1>canid"), std::string::npos) << canine.out;
  EXPECT_NE(run(lingu_ + " thesaurus --xref n99999999 2>&1").out.find("no entry holds"), std::string::npos);
  const Outcome lookup = run(lingu_ + " thesaurus dog 2>&1");
  EXPECT_EQ(lookup.status, 0);
  EXPECT_NE(lookup.out.find("canine"), std::string::npos) << lookup.out;
  EXPECT_EQ(lookup.out.find("<ID"), std::string::npos) << lookup.out;
  EXPECT_EQ(lookup.out.find("IDREF"), std::string::npos) << lookup.out;
  const Outcome page = run(lingu_ + " thesaurus --format html dog 2>&1");
  EXPECT_EQ(page.status, 0);
  EXPECT_EQ(page.out.find("n02083346"), std::string::npos);
}

}  // namespace
