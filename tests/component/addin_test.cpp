// The add-in wrapper over the test add-in family (tests/addins): the search
// of the three add-in folders, the checks before a library is loaded, the
// held add-in and its switches, and every word operation with the bounds on
// the add-ins' answers.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <atomic>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

#include "component/lingu_mutex.h"
#include "component/o_wrapper.h"
#include "component/other_lingu.h"
#include "host/framework/application.h"
#include "tests/addins/addin_folder.h"
#include "tests/component/component_fixture.h"

namespace lingu::test {
namespace {

// Drives a real O_Wrapper against copies of the test add-in library and judges it by two things:
// the answers it gives and the log of calls the libraries receive. A test installs files and
// writes a script first, then constructs the wrapper, because the folders are searched during
// construction. The script is read again at every add-in call, so a test can change the answers
// while a library stays loaded. The log is emptied each time it is looked at, so tests discard the
// noise of the search before the step they measure.
constexpr int16_t kEnglish = 0x0409;

// Holds the paths of the log and the script, which reach the loaded libraries through environment
// variables. Until script() is called there is no script file, and the full add-in then uses its
// defaults: SetLanguage answers 1, SpellQuick accepts any word, and SpellWord and LookUp give no
// list.
class AddinTest : public ComponentHostFixture {
 protected:
  void SetUp() override {
    ComponentHostFixture::SetUp();
    logPath_ = dir().path() + "calls.log";
    scriptPath_ = dir().path() + "script";
    ::setenv("LINGU_TEST_ADDIN_LOG", logPath_.c_str(), 1);
    ::setenv("LINGU_TEST_ADDIN_SCRIPT", scriptPath_.c_str(), 1);
  }
  // The variables go before the base class is torn down, so later tests in the process do not log
  // into or read from this test's folder.
  void TearDown() override {
    ::unsetenv("LINGU_TEST_ADDIN_LOG");
    ::unsetenv("LINGU_TEST_ADDIN_SCRIPT");
    ComponentHostFixture::TearDown();
  }

  // The add-in folders of path settings 0x54, 0x3e and 0x53.
  std::string dataFolder() { return MakeAddinFolder(dir().path()); }
  std::string sharedFolder() { return MakeAddinFolder(sharedDir()); }
  std::string userFolder() { return MakeAddinFolder(userDir()); }
  // Creates the data folder as a side effect, so a test that installs nothing has no add-in folder
  // at all. Calling it again is harmless: the mkdir fails on the existing folder and the chmod
  // restores mode 0755.
  std::string install(const std::string& file, const std::string& name = std::string(),
                      mode_t mode = 0644) {
    return InstallAddin(LINGU_TEST_ADDINS, file, dataFolder(), name, mode);
  }
  // Replaces the whole script. A key missing from the new text therefore falls back to the
  // add-in's default instead of keeping its earlier value.
  void script(const std::string& text) { dir().write("script", text); }
  // The calls logged since the last look, one a line.
  std::string calls() {
    std::string log = dir().read("calls.log");
    // Removing the log is what makes the next look start empty, since the add-in creates the file
    // again at its next call. When nothing was logged there is no file, and remove then reports
    // false without throwing.
    std::filesystem::remove(logPath_);
    return log;
  }

 private:
  std::string logPath_, scriptPath_;
};

std::string Utf8(const HqString& s) { return HqStringToUtf8(s); }

// One line of the add-in's script.
std::string Line(const char* key, const char* value) {
  std::string line = key;
  line.push_back(' ');
  line.append(value);
  line.push_back('\n');
  return line;
}

// The Has... tests of one index as "s" spell, "t" thesaurus, "h"
// hyphenator, "d" dialog, "-" for none.
std::string Capabilities(O_Wrapper& w, int16_t index) {
  // The letters come out in the fixed order s, t, h, d, so expected values must be spelt that way:
  // an add-in with spelling and hyphenation gives "sh", not "hs".
  std::string out;
  if (w.HasSpellChecker(index)) out += "s";
  if (w.HasThesaurus(index)) out += "t";
  if (w.HasHyphenator(index)) out += "h";
  if (w.HasOptionDialog(index)) out += "d";
  return out.empty() ? "-" : out;
}

// Without any add-in, index -1 is still a valid selection meaning none, while 0 is refused.
// Spelling answers failure 4, not -1, and the proposals are an object with no alternatives, not a
// null reference, so callers can use it without a check.
TEST_F(AddinTest, NoAddinFolderAnywhere) {
  O_Wrapper w;
  EXPECT_EQ(w.GetCount(), 0);
  EXPECT_EQ(Capabilities(w, 0), "-");
  EXPECT_EQ(Capabilities(w, -1), "-");
  EXPECT_TRUE(w.GetIdentifier(0).empty());
  EXPECT_FALSE(w.SetActive(0));
  EXPECT_TRUE(w.SetActive(-1));
  EXPECT_EQ(w.GetSpellFailure("word", kEnglish), 4);
  EXPECT_EQ(w.GetProposals("word", kEnglish, false)->getAlternativesCount(), 0);
  EXPECT_FALSE(w.IsSuppLang(kEnglish));
  EXPECT_FALSE(w.Hyphenate("Zucker", kEnglish, 10).is());
  EXPECT_TRUE(w.GetSynonyms("house", kEnglish, "home").empty());
}

// The three folders in their order, each sorted by name; every file named
// *.so in any case is listed, loadable or not; each is examined once and
// gets its FreeAlloc before the next is loaded; the last stays loaded.
TEST_F(AddinTest, SearchListsEverySoFileAndExaminesEachOnce) {
  for (const char* f : {"full.so", "ver2.so", "nover.so", "minimal.so", "CAPS.SO", "libx.so.1",
                        "readme.txt", "broken.so"})
    install(f);
  InstallAddin(LINGU_TEST_ADDINS, "hyph.so", sharedFolder());
  InstallAddin(LINGU_TEST_ADDINS, "thes.so", sharedFolder());
  InstallAddin(LINGU_TEST_ADDINS, "spell30.so", userFolder());
  O_Wrapper w;
  struct Row {
    const char* identifier;
    const char* capabilities;
    const char* refusal;
  };
  // Sorting is by byte value, which puts CAPS.SO before the lower-case names, and it restarts in
  // each folder, so hyph.so follows ver2.so. A refusal text is expected only where the library
  // could not be used; ver2.so was loaded and questioned, so its text stays empty although it
  // offers nothing.
  const Row expected[] = {
      {"CAPS.SO", "-", ""},  // the minimal add-in: Get_Version alone
      {"broken.so", "-", "not a loadable library"},
      {"full.so", "sthd", ""},
      {"minimal.so", "-", ""},
      {"nover.so", "-", "no Get_Version"},
      {"ver2.so", "-", ""},
      {"hyph.so", "h", ""},
      {"thes.so", "t", ""},
      {"spell30.so", "s", ""},
  };
  ASSERT_EQ(w.GetCount(), static_cast<int16_t>(std::size(expected)));
  for (int16_t i = 0; i < w.GetCount(); ++i) {
    SCOPED_TRACE(expected[i].identifier);
    EXPECT_EQ(Utf8(w.GetIdentifier(i)), expected[i].identifier);
    EXPECT_EQ(Capabilities(w, i), expected[i].capabilities);
    EXPECT_EQ(w.GetRefusal(i), expected[i].refusal);
  }
  EXPECT_EQ(w.GetPath(2), dir().path() + "addin/full.so");
  EXPECT_TRUE(w.GetIdentifier(w.GetCount()).empty());
  // Examining the add-ins selects none of them, even though the last one is still loaded.
  EXPECT_EQ(w.GetActiveIndex(), -1);
  // The first line comes from CAPS.SO, which logs the variant name compiled into it and not its
  // file name. The minimal add-in gets no FreeAlloc line because it exports none. broken.so and
  // nover.so leave no trace, and spell30 ends without FreeAlloc because it remains loaded.
  EXPECT_EQ(calls(),
            "minimal Get_Version\n"
            "full Available\nfull Get_Version\nfull FreeAlloc\n"
            "minimal Get_Version\n"
            "ver2 Available\nver2 Get_Version\nver2 FreeAlloc\n"
            "hyph Available\nhyph Get_Version\nhyph FreeAlloc\n"
            "thes Available\nthes Get_Version\nthes FreeAlloc\n"
            "spell30 Available\nspell30 Get_Version\n");
}

TEST_F(AddinTest, VersionAndCapabilityAnswers) {
  struct Case {
    const char* script;
    const char* capabilities;
  };
  // A version of 0, -1 or 2 takes away every capability, whatever Available answers. Available is
  // a set of bits: 5 is 4 + 1 and gives two capabilities, 15 gives all four, and the higher bits
  // of 255 change nothing. Keys left out of a script keep the add-in's compiled values.
  const Case cases[] = {
      {"version 1\navailable 15\n", "sthd"}, {"version 0\n", "-"},
      {"version -1\n", "-"},                 {"version 2\n", "-"},
      {"available 255\n", "sthd"},           {"available 5\n", "sh"},
      {"available 0\n", "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    install("full.so");
    script(c.script);
    // A new wrapper is needed for each case, since version and capabilities are asked while the
    // folders are searched.
    O_Wrapper w;
    ASSERT_EQ(w.GetCount(), 1);
    EXPECT_EQ(Capabilities(w, 0), c.capabilities);
  }
}

// What is refused, and what is not even listed; nothing of it hangs.
TEST_F(AddinTest, OnlyFilesNobodyElseCanChangeAreLoaded) {
  struct Case {
    const char* name;
    std::function<void(const std::string& base)> setUp;  // base: 0x54's folder
    int count;
    const char* refusal;  // of the first entry
  };
  auto put = [](const std::string& base, const char* name, mode_t mode) {
    return InstallAddin(LINGU_TEST_ADDINS, "full.so", MakeAddinFolder(base), name, mode);
  };
  // The count tells a refused file from one that is not listed: a refused file keeps its entry and
  // carries a reason, while the FIFO and the folder named x.so have no entry. Mode 0666 breaks two
  // rules at once and is reported for the group, which fixes the order of those two checks.
  const Case cases[] = {
      {"accepted", [&](const std::string& b) { put(b, "full.so", 0644); }, 1, ""},
      {"mode 0666", [&](const std::string& b) { put(b, "full.so", 0666); }, 1, "writable by group"},
      {"mode 0620", [&](const std::string& b) { put(b, "full.so", 0620); }, 1, "writable by group"},
      {"mode 0602", [&](const std::string& b) { put(b, "full.so", 0602); }, 1, "writable by others"},
      {"symbolic link",
       [&](const std::string& b) {
         // The target is named real.lib so that it is not listed itself; the one entry counted is
         // the link.
         const std::string real = put(b, "real.lib", 0644);
         ::symlink(real.c_str(), (b + "addin/link.so").c_str());
       },
       1, "a symbolic link"},
      {"folder writable by group",
       [&](const std::string& b) {
         put(b, "full.so", 0644);
         ::chmod((b + "addin").c_str(), 0775);
       },
       1, "folder writable by group"},
      {"folder is a link",
       [&](const std::string& b) {
         // The library and its real folder have acceptable modes, so the link standing in for the
         // addin folder is the one thing left to refuse.
         const std::string real = b + "elsewhere";
         ::mkdir(real.c_str(), 0755);
         put(real, "full.so", 0644);
         ::symlink((real + "/addin").c_str(), (b + "addin").c_str());
       },
       1, "folder is a symbolic link or no folder"},
      {"truncated library",
       [&](const std::string& b) {
         const std::string path = put(b, "full.so", 0644);
         // Keeps the first 200 bytes, so the file has the right name, owner and mode and fails
         // only when it is loaded.
         std::filesystem::resize_file(path, 200);
       },
       1, "not a loadable library"},
      {"FIFO", [&](const std::string& b) { ::mkfifo((MakeAddinFolder(b) + "pipe.so").c_str(), 0644); }, 0,
       ""},
      {"folder named x.so", [&](const std::string& b) { ::mkdir((MakeAddinFolder(b) + "x.so").c_str(), 0755); },
       0, ""},
      {"relative path setting",
       [&](const std::string& b) {
         // The folder does exist below the current directory, which the loop sets to the base
         // folder, so the file is found and listed. It is refused because its path depends on the
         // current directory.
         std::filesystem::create_directories(b + "relative/data");
         put(b + "relative/data", "full.so", 0644);
         WmqIniManager::Get()->SetPath(0x54, "relative/data");
       },
       1, "folder not named by an absolute path"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir base;
    // Set before the case's own setup runs, because the relative path case overrides it with its
    // own value.
    WmqIniManager::Get()->SetPath(0x54, base.path());
    calls();
    const std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::current_path(base.path());
    c.setUp(base.path());
    O_Wrapper w;
    // Restored before the assertion, which may leave the test, and before the temporary folder
    // that was the current directory goes away.
    std::filesystem::current_path(cwd);
    ASSERT_EQ(w.GetCount(), c.count);
    if (c.count == 0) continue;
    EXPECT_EQ(w.GetRefusal(0), c.refusal);
    const bool accepted = c.refusal[0] == 0;
    EXPECT_EQ(Capabilities(w, 0), accepted ? "sthd" : "-");
    // An empty log shows that a refused library was not even asked for its version, whereas an
    // accepted one has logged its examination.
    EXPECT_EQ(calls().empty(), !accepted);
    EXPECT_FALSE(w.GetIdentifier(0).empty());
  }
}

TEST_F(AddinTest, FileOwnedBySomebodyElseIsRefused) {
  const passwd* nobody = ::getpwnam("nobody");
  if (::geteuid() != 0 || nobody == nullptr) GTEST_SKIP() << "needs root and the user nobody";
  const std::string path = install("full.so");
  ASSERT_EQ(::chown(path.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  {
    O_Wrapper w;
    EXPECT_EQ(w.GetRefusal(0), "not owned by the user or root");
    EXPECT_EQ(Capabilities(w, 0), "-");
  }
  // The file goes back to root first, so that the folder's owner is the only thing left to refuse.
  // dataFolder() resets the folder's mode but not its owner.
  ASSERT_EQ(::chown(path.c_str(), 0, 0), 0);
  ASSERT_EQ(::chown(dataFolder().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  O_Wrapper w;
  EXPECT_EQ(w.GetRefusal(0), "folder not owned by the user or root");
}

TEST_F(AddinTest, SwitchingFreesTheOldAddinOnceAndLoadsTheNewOneLazily) {
  install("full.so", "a.so");
  install("full.so", "b.so");
  InstallAddin(LINGU_TEST_ADDINS, "spell30.so", userFolder());
  O_Wrapper w;
  calls();
  EXPECT_TRUE(w.SetActive(0));
  // The user folder is searched last, so spell30 was still loaded from the search and has to be
  // freed. Selecting index 0 logs nothing from the new add-in, since loading waits for the first
  // request.
  EXPECT_EQ(calls(), "spell30 FreeAlloc\n");
  EXPECT_TRUE(w.SetActive(0));
  EXPECT_EQ(calls(), "");
  // This request loads a.so. Its version and capabilities are not asked again, as the log starts
  // with SetLanguage; 1033 is 0x0409 in decimal. The answer is -1 because SpellQuick accepts any
  // word without a script.
  EXPECT_EQ(w.GetSpellFailure("word", kEnglish), -1);
  EXPECT_EQ(calls(), "full SetLanguage 1033\nfull SpellQuick word\n");
  EXPECT_TRUE(w.SetActive(2));
  EXPECT_EQ(w.GetActiveIndex(), 2);
  EXPECT_EQ(calls(), "full FreeAlloc\n");
  // spell30 proposes 30 words, t1 to t30, and the wrapper keeps the first 25.
  EXPECT_EQ(w.GetProposals("wrod", kEnglish, false)->getAlternativesCount(), 25);
  EXPECT_EQ(calls(), "spell30 SetLanguage 1033\nspell30 SpellWord wrod\n");
  // An index outside the lists unloads the held add-in; nothing is called
  // afterwards, least of all in the library that was unloaded.
  EXPECT_FALSE(w.SetActive(99));
  EXPECT_EQ(w.GetActiveIndex(), -1);
  EXPECT_EQ(calls(), "spell30 FreeAlloc\n");
  EXPECT_EQ(w.GetSpellFailure("word", kEnglish), 4);
  EXPECT_EQ(w.GetProposals("wrod", kEnglish, false)->getAlternativesCount(), 0);
  EXPECT_FALSE(w.IsSuppLang(kEnglish));
  EXPECT_FALSE(w.Hyphenate("Zucker", kEnglish, 10).is());
  EXPECT_EQ(w.AddWord(0, "word", kEnglish), 0);
  EXPECT_EQ(w.StartOptionDialog(0), 0);
  EXPECT_EQ(calls(), "");
}

// A held add-in that can no longer be loaded offers nothing, so that the
// services ask their built-in engines instead.
TEST_F(AddinTest, HeldAddinThatNoLongerLoadsOffersNothing) {
  const std::string a = install("full.so", "a.so");
  install("full.so", "b.so");
  O_Wrapper w;
  EXPECT_EQ(Capabilities(w, 0), "sthd");
  ASSERT_TRUE(w.SetActive(0));
  ::chmod(a.c_str(), 0664);
  // For the held add-in the file is checked again, so the group write bit now counts. Index 1 is
  // not held and still answers from what the search found.
  EXPECT_EQ(Capabilities(w, 0), "-");
  EXPECT_EQ(Capabilities(w, 1), "sthd");
  ::chmod(a.c_str(), 0644);
  // The failed load is not remembered: once the mode is right again, the same wrapper offers the
  // add-in without a new search.
  EXPECT_EQ(Capabilities(w, 0), "sthd");
}

// Starts each test with full.so selected in a wrapper of its own and with an empty log, so
// expected logs begin at the first request.
class FullAddinTest : public AddinTest {
 protected:
  void SetUp() override {
    AddinTest::SetUp();
    install("full.so");
    wrapper_ = std::make_unique<O_Wrapper>();
    ASSERT_TRUE(wrapper_->SetActive(0));
    calls();
  }
  void TearDown() override {
    // The wrapper goes first, while the log variable and the test's folder still exist, because
    // giving up the add-in can still call into it.
    wrapper_.reset();
    AddinTest::TearDown();
  }
  O_Wrapper& w() { return *wrapper_; }

 private:
  std::unique_ptr<O_Wrapper> wrapper_;
};

// Writes a sequence in the script's own '|' form, so an expected value can be compared with the
// list that was scripted.
std::string Joined(const Sequence<HqString>& texts) {
  std::string out;
  for (const HqString& t : texts) {
    if (!out.empty()) out.push_back('|');
    out.append(Utf8(t));
  }
  return out;
}

TEST_F(FullAddinTest, SpellFailureAndSupportedLanguage) {
  script("correct hello|world\n");
  EXPECT_EQ(w().GetSpellFailure("hello", kEnglish), -1);
  EXPECT_EQ(w().GetSpellFailure("hell", kEnglish), 4);
  // The language is set before each request, even when it has not changed since the last one.
  EXPECT_EQ(calls(), "full SetLanguage 1033\nfull SpellQuick hello\nfull SetLanguage 1033\nfull SpellQuick hell\n");
  EXPECT_TRUE(w().IsSuppLang(kEnglish));
  script("setlanguage 0\n");
  // Support for a language is simply what SetLanguage answers, so 0 means unsupported.
  EXPECT_FALSE(w().IsSuppLang(kEnglish));
}

TEST_F(FullAddinTest, ProposalsAreBounded) {
  struct Case {
    const char* proposals;
    size_t count;
    const char* first;
  };
  // An empty text ends the list, so "a||c" yields one proposal and "|b|c" none. A text of 255
  // bytes is kept, but one of 256 ends the list there, dropping the "c" behind it as well. The
  // last case shows that single-byte texts are converted: byte E9 becomes the two UTF-8 bytes C3
  // A9.
  const Case cases[] = {
      {"a|b|c", 3, "a"},         {"%30", 25, "t1"},         {"%1000", 25, "t1"},
      {"null", 0, ""},           {"|b|c", 0, ""},           {"a||c", 1, "a"},
      {"a|%%255|c", 3, "a"},     {"a|%%256|c", 1, "a"},     {"a|%%10000000|c", 1, "a"},
      {"\xe9t\xe9", 1, "\xc3\xa9t\xc3\xa9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.proposals);
    script(Line("proposals", c.proposals));
    XSpellAlternativesRef a = w().GetProposals("wrod", kEnglish, false);
    ASSERT_TRUE(a.is());
    EXPECT_EQ(a->getFailureType(), 4);
    EXPECT_EQ(Utf8(a->getWord()), "wrod");
    EXPECT_EQ(a->getLocale().Language, u"en");
    const Sequence<HqString> alternatives = a->getAlternatives();
    ASSERT_EQ(alternatives.size(), c.count);
    if (c.count > 0) {
      EXPECT_EQ(Utf8(alternatives[0]), c.first);
    }
  }
}

TEST_F(FullAddinTest, LastBreakOfTheWord) {
  struct Case {
    const char* lasthyph;
    const char* word;
    int16_t maxLeading;
    int hyphenationPos;  // -1: no answer
    int hyphenPos;
    const char* hyphenated;
    bool alternative;
  };
  // The hyphen position is the count less 1 throughout. The position in the word is the same
  // without a text, so "3 null" gives 2 and 2, but one less with a text, so "4 Zuk-ker" gives 2
  // and 3. Counts of 0 or beyond the word, counts past the maximum leading length, and a count of
  // 1 with a text all mean no break. An overlong text discards the answer.
  const Case cases[] = {
      {"4 Zuk-ker", "Zucker", 10, 2, 3, "Zuk-ker", true},
      {"4 hyp-hen", "hyphen", 10, 2, 3, "hyp-hen", true},
      {"3 null", "hyphen", 10, 2, 2, "hyphen", false},
      {"1 null", "hyphen", 10, 0, 0, "hyphen", false},
      {"0 hyp-hen", "hyphen", 10, -1, 0, "", false},
      {"65535 null", "hyphen", 10, -1, 0, "", false},
      {"7 null", "hyphen", 10, -1, 0, "", false},
      {"4 null", "hyphen", 4, 3, 3, "hyphen", false},
      {"4 null", "hyphen", 3, -1, 0, "", false},  // past the line's end
      {"1 Zuk-ker", "Zucker", 10, -1, 0, "", false},
      {"3 %%10000000", "hyphen", 10, -1, 0, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lasthyph);
    script(Line("lasthyph", c.lasthyph));
    XHyphenatedWordRef h = w().Hyphenate(c.word, kEnglish, c.maxLeading);
    if (c.hyphenationPos < 0) {
      EXPECT_FALSE(h.is());
      continue;
    }
    ASSERT_TRUE(h.is());
    EXPECT_EQ(Utf8(h->getWord()), c.word);
    EXPECT_EQ(h->getHyphenationPos(), c.hyphenationPos);
    EXPECT_EQ(h->getHyphenPos(), c.hyphenPos);
    EXPECT_EQ(Utf8(h->getHyphenatedWord()), c.hyphenated);
    EXPECT_EQ(h->getLocale().Language, u"en");
    XAlternativeSpellingRef a = h->getAlternativeSpelling();
    // Any text from the add-in makes an alternative spelling, even "hyp-hen", whose letters did
    // not change. The wrapper works out no difference, so the changed position stays 0 and the
    // replacement empty.
    ASSERT_EQ(a.is(), c.alternative);
    if (a.is()) {
      EXPECT_EQ(Utf8(a->getHyphenatedWord()), c.hyphenated);
      EXPECT_EQ(a->getHyphenPos(), c.hyphenPos);
      EXPECT_EQ(a->getChangedPos(), 0);
      EXPECT_TRUE(a->getReplacement().empty());
    }
  }
  calls();
  script("lasthyph 0 null\n");
  w().Hyphenate("Zucker", kEnglish, 10);
  EXPECT_EQ(calls(), "full SetLanguage 1033\nfull LastHyph Zucker 2 2\n");
}

TEST_F(FullAddinTest, AlternativeSpellingAtABreak) {
  script("lasthyph 4 Zuk-ker\n");
  // The index is turned into minimum lengths that leave a single place to break: for index 2 in
  // the six letters of Zucker the trailing minimum is 6 - 2 - 1 = 3, as the log below shows.
  XAlternativeSpellingRef a = w().QueryAlternativeSpelling("Zucker", kEnglish, 2);
  ASSERT_TRUE(a.is());
  EXPECT_EQ(Utf8(a->getHyphenatedWord()), "Zuk-ker");
  EXPECT_EQ(a->getHyphenPos(), 3);
  EXPECT_EQ(calls(), "full SetLanguage 1033\nfull LastHyph Zucker 1 3\n");
  // An index at or past the word's end asks nothing.
  for (int16_t index : {6, 7, 32000}) {
    EXPECT_FALSE(w().QueryAlternativeSpelling("Zucker", kEnglish, index).is());
    EXPECT_EQ(calls(), "");
  }
  script("lasthyph 4 null\n");
  // A break without a text has no changed spelling to report, and the count of 9 in the next case
  // lies beyond the seven characters of its text.
  EXPECT_FALSE(w().QueryAlternativeSpelling("Zucker", kEnglish, 2).is());
  script("lasthyph 9 Zuk-ker\n");
  EXPECT_FALSE(w().QueryAlternativeSpelling("Zucker", kEnglish, 2).is());
}

TEST_F(FullAddinTest, PossibleBreaks) {
  struct Case {
    const char* allhyph;
    const char* word;
    bool answered;
    const char* marked;
    std::vector<int16_t> positions;
  };
  // A position is the index of the letter before the mark, counted without the marks: in
  // "hy=phe=na=tion" the letters y, e and a stand at 1, 4 and 6. A mark with no letter before it
  // gives no position. Without a text the word itself is returned unmarked, while an answer of 0
  // or an overlong text gives no object.
  const Case cases[] = {
      {"1 hy=phen", "hyphen", true, "hy=phen", {1}},
      {"1 hy=phe=na=tion", "hyphenation", true, "hy=phe=na=tion", {1, 4, 6}},
      {"1 null", "hyphen", true, "hyphen", {}},
      {"0 hy=phen", "hyphen", false, "", {}},
      {"1 =hyphen", "hyphen", true, "=hyphen", {}},
      {"1 ===", "abc", true, "===", {}},
      {"1 %%10000000", "hyphen", false, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.allhyph);
    script(Line("allhyph", c.allhyph));
    XPossibleHyphensRef p = w().GetPossibleHyphens(c.word, kEnglish);
    ASSERT_EQ(p.is(), c.answered);
    if (!p.is()) continue;
    EXPECT_EQ(Utf8(p->getWord()), c.word);
    EXPECT_EQ(Utf8(p->getPossibleHyphens()), c.marked);
    EXPECT_EQ(p->getOrigHyphensPositions(), c.positions);
  }
  calls();
  script("allhyph 0 null\n");
  w().GetPossibleHyphens("hyphen", kEnglish);
  EXPECT_EQ(calls(), "full SetLanguage 1033\nfull AllHyph hyphen 1 1\n");
}

TEST(OrigHyphPos, MarksToPositionsInTheWord) {
  struct Case {
    const char* word;
    const char* text;
    std::vector<int16_t> positions;
  };
  // In "abc=def" the mark follows the letter at index 2. When every letter but the last has a
  // mark, the positions run from 0 to 4. Texts with no letter before a mark, and empty ones, give
  // an empty list.
  const Case cases[] = {
      {"abcdef", "abc=def", {2}},
      {"abcdef", "abc=defg", {1}},  // seven letters: every value one less
      {"abcdef", "a=b=c=d=e=f", {0, 1, 2, 3, 4}},
      {"abcdef", "=abcdef", {}},
      {"abc", "===", {}},
      {"abcdef", "abcdef", {}},
      {"", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(O_Wrapper::GetOrigHyphPos(c.word, c.text), c.positions);
  }
}

TEST_F(FullAddinTest, MeaningsAndSynonyms) {
  script("lookup 1 house|home|shelter\nsynonyms 1 dwelling|abode\n");
  EXPECT_EQ(Joined(w().GetMeaningTexts("house", kEnglish)), "house|home|shelter");
  calls();
  // The synonyms are found by looking the word up again and passing the index of the wanted
  // meaning: "home" is the second entry, so Synonyme receives 1.
  EXPECT_EQ(Joined(w().GetSynonyms("house", kEnglish, "home")), "dwelling|abode");
  EXPECT_EQ(calls(), "full SetLanguage 1033\nfull LookUp house\nfull Synonyme 1\n");
  // A meaning the add-in does not have: Synonyme is not called.
  EXPECT_TRUE(w().GetSynonyms("house", kEnglish, "castle").empty());
  EXPECT_EQ(calls(), "full SetLanguage 1033\nfull LookUp house\n");
  // Without a factory of meaning objects there are none.
  EXPECT_TRUE(w().GetMeanings("house", kEnglish).empty());

  // Both lists are cut at 100. t100 is the last meaning that can still be found; t101 is in the
  // add-in's list but past the bound, so it counts as unknown.
  script("lookup 1 %1000\nsynonyms 1 %1000\n");
  EXPECT_EQ(w().GetMeaningTexts("house", kEnglish).size(), 100u);
  EXPECT_EQ(w().GetSynonyms("house", kEnglish, "t100").size(), 100u);
  EXPECT_TRUE(w().GetSynonyms("house", kEnglish, "t101").empty());
  // The add-in fills its list here but answers 0, and the answer decides. The next case is the
  // reverse, success with no list, and also yields nothing.
  script("lookup 0 house\n");
  EXPECT_TRUE(w().GetMeaningTexts("house", kEnglish).empty());
  script("lookup 1 null\n");
  EXPECT_TRUE(w().GetMeaningTexts("house", kEnglish).empty());
  script("lookup 1 house\nsynonyms 0 a|b\n");
  EXPECT_TRUE(w().GetSynonyms("house", kEnglish, "house").empty());
}

// A minimal meaning object for the factory test, holding only its text. It has no synonyms and
// does not go back to the add-in for them.
class TextMeaning : public XMeaning, public HqWeakObject {
 public:
  explicit TextMeaning(const HqString& text) : text_(text) {}
  HQ_WEAK_OBJECT_FORWARDS;
  HqString getMeaning() override { return text_; }
  Sequence<HqString> querySynonyms() override { return {}; }
  Sequence<XTypeClassRef> getIdlClasses() override { return {}; }

 private:
  HqString text_;
};
// Interface queries all go to HqWeakObject with no case for XMeaning here, so the test uses the
// reference from the factory directly.
bool TextMeaning::queryInterface(Qid id, XInterfaceRef& out) { return HqWeakObject::queryInterface(id, out); }

XMeaningRef TextOnlyMeaning(const HqString& text, const String&, int16_t) {
  return XMeaningRef(static_cast<XMeaning*>(new TextMeaning(text)));
}

TEST_F(FullAddinTest, MeaningObjectsComeFromTheFactory) {
  script("lookup 1 house|home\n");
  O_Wrapper::SetMeaningFactory(TextOnlyMeaning);
  const Sequence<XMeaningRef> meanings = w().GetMeanings("house", kEnglish);
  // The factory is shared by all wrappers, so it is cleared before the assertions, one of which
  // may leave the test early. MeaningsAndSynonyms depends on there being none. The objects already
  // made stay usable.
  O_Wrapper::SetMeaningFactory(nullptr);
  ASSERT_EQ(meanings.size(), 2u);
  EXPECT_EQ(meanings[1]->getMeaning(), u"home");
}

TEST_F(FullAddinTest, AddWordAndOptionDialog) {
  EXPECT_EQ(w().AddWord(7, "word", kEnglish), 0);
  EXPECT_EQ(calls(), "full SetLanguage 1033\nfull AddWord word\n");
  // The dialog needs no language, so SetLanguage is not called, and the 5 passed here reaches the
  // add-in as 0.
  EXPECT_EQ(w().StartOptionDialog(5), 0);
  EXPECT_EQ(calls(), "full OptionDlg 0\n");
  w().SetActive(-1);
  calls();
  EXPECT_EQ(w().StartOptionDialog(5), 0);
  EXPECT_EQ(calls(), "");
}

TEST_F(FullAddinTest, RemoteServerAddsNoWordAndOpensNoDialog) {
  Application::SetRemoteServer(true);
  EXPECT_EQ(w().AddWord(0, "word", kEnglish), 0);
  EXPECT_EQ(w().StartOptionDialog(0), 0);
  // The flag belongs to the whole process and must be reset for later tests. The checks before it
  // are EXPECTs, which continue after a failure, so this line is still reached.
  Application::SetRemoteServer(false);
  EXPECT_EQ(calls(), "");
}

// Threads switching between two add-ins as the services do, each request
// under the lingu mutex: every answer comes from the add-in just selected.
TEST_F(AddinTest, ThreadsSwitchingAddins) {
  install("full.so", "a.so");
  install("spell30.so", "b.so");
  ::unsetenv("LINGU_TEST_ADDIN_LOG");
  O_Wrapper w;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&w, &wrong, t] {
      for (int i = 0; i < 200; ++i) {
        // Even and odd threads start on different add-ins and each alternates, so most turns have
        // to switch away from what another thread selected.
        const int16_t index = static_cast<int16_t>((t + i) % 2);
        // Held for the whole turn, because the selection is state shared by all users of the
        // wrapper. If it were released after SetActive, another thread could switch add-ins before
        // the answers are fetched.
        HqGuard guard(GetLinguMutex());
        if (!w.HasSpellChecker(index) || !w.SetActive(index)) {
          ++wrong;
          continue;
        }
        const int16_t failure = w.GetSpellFailure("word", kEnglish);
        const int16_t count = w.GetProposals("word", kEnglish, false)->getAlternativesCount();
        // The two add-ins are told apart by their answers: the unscripted full.so accepts the word
        // and proposes nothing (-1 and 0), while spell30 rejects it and fills the bound of
        // proposals (4 and 25).
        if (failure != (index == 0 ? -1 : 4) || count != (index == 0 ? 0 : 25)) ++wrong;
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

// The selection service over the process's wrapper.
TEST_F(AddinTest, SelectionService) {
  install("full.so", "a.so");
  install("hyph.so", "b.so");
  XOtherLingu2Ref other(service(u"com.zel.vorn.linguistic.OtherLingu"));
  ASSERT_TRUE(other.is());
  XServiceInfoRef info(other);
  ASSERT_TRUE(info.is());
  EXPECT_EQ(info->getImplementationName(), u"quelmar.lingu.OtherLingu");
  EXPECT_TRUE(info->supportsService(u"com.zel.vorn.linguistic.OtherLingu"));
  EXPECT_FALSE(info->supportsService(u"com.zel.vorn.linguistic.OtherLing"));
  EXPECT_EQ(other->getCount(), 2);
  EXPECT_EQ(other->getIdentifier(1), u"b.so");
  EXPECT_TRUE(other->getIdentifier(2).empty());
  EXPECT_TRUE(other->hasSpellChecker(0));
  EXPECT_TRUE(other->hasOptionDialog(0));
  EXPECT_FALSE(other->hasSpellChecker(1));
  EXPECT_TRUE(other->hasHyphenator(1));
  EXPECT_FALSE(other->hasThesaurus(1));
  EXPECT_EQ(other->getSelectedLinguisticIndex(), -1);
  other->selectLinguisticByIndex(0);
  EXPECT_EQ(other->getSelectedLinguisticIndex(), 0);
  calls();
  // The accented letter must reach the add-in as the single byte E9, not as UTF-8, which the
  // logged call shows.
  EXPECT_EQ(other->addWord(3, u"w\u00e9rd", kEnglish), 0);
  EXPECT_EQ(calls(), "full SetLanguage 1033\nfull AddWord w\xe9rd\n");
  EXPECT_EQ(other->startOptionDialog(9), 0);
  EXPECT_EQ(calls(), "full OptionDlg 0\n");
  // An index outside the list does not keep the old selection but ends it, and the calls that
  // follow answer 0 or null references.
  other->selectLinguisticByIndex(5);
  EXPECT_EQ(other->getSelectedLinguisticIndex(), -1);
  EXPECT_EQ(other->startOptionDialog(9), 0);
  EXPECT_EQ(other->addWord(3, u"word", kEnglish), 0);
  EXPECT_FALSE(other->getSpellChecker().is());
  EXPECT_FALSE(other->getHyphenator().is());
  EXPECT_FALSE(other->getThesaurus().is());
  // A second request for the service gives the same object. The comparison is made on XOtherLingu
  // pointers because the first reference is held through the derived interface.
  EXPECT_EQ(XOtherLinguRef(service(u"com.zel.vorn.linguistic.OtherLingu")).get(),
            static_cast<XOtherLingu*>(other.get()));
}

}  // namespace
}  // namespace lingu::test
