// The outside German engine's calls, as the host hands them to the
// component layer: a spell test, hyphenation and synonyms for German. Each
// call leaves its results in the engine, where the getters read them until
// the next call; callers serialise every use.
//
// This engine is a stand-in of our own: its words, breaks and synonyms come
// from the two text files "dt40.bin" and "dhco40" in the directories that
// the Set...path calls name (the format is in data/README.md, "Outside
// German engine files"). Lines of the kind "script" give raw results for a
// word, so that tests can make the engine answer anything.
#pragma once

#include <string>

using String = std::string;

#define DM_ENGINE_API __attribute__((visibility("default")))

// The proposal block: this many records of this many bytes. A record whose
// first byte is 0 ends the list; its proposal is the text from its second
// byte, ended by NUL.
constexpr int kDmProposalRecords = 20;
constexpr int kDmProposalRecordSize = 50;
// The break array always has room for this many values, whatever
// GetDH_cap() says is in use.
constexpr int kDmBreakCapacity = 130;
// The codes of GetDT_errtp(): GetDT_charr()[5] holds one of them after a
// spell test that found an error.
constexpr char kDmCodeCase = 'G';      // index 1: capitalisation
constexpr char kDmCodeRemark = 'H';    // index 2: accepted, with a remark
constexpr char kDmCodeSpelling = 'R';  // index 3: misspelled
constexpr char kDmCodeListed = 'N';    // index 5: listed as wrong
// Break kinds (bits 8 to 11 of a break record's flags): 0 is no break.
constexpr int kDmBreakKindMain = 1;

// Where the engine's files lie: absolute directories ending with '/'. Each
// call reads its part of the file anew; anything else, an empty text
// included, leaves that part without data.
DM_ENGINE_API void SetDT_dtpath(const String& directory);
DM_ENGINE_API void SetDH_dhpath(const String& directory);
DM_ENGINE_API void SetDS_dhpath(const String& directory);

// Settings: the spell test's mode switch; hyphenation's line end (the most
// characters before a break), shortest word, and least characters after and
// before a break.
DM_ENGINE_API void SetDT_mexsw(char mode);
DM_ENGINE_API void SetDH_eol(int maxLeading);
DM_ENGINE_API void SetDH_minwl(int minWordLength);
DM_ENGINE_API void SetDH_ns(int minTrailing);
DM_ENGINE_API void SetDH_vs(int minLeading);

// The spell test of a text, "A, " and the word: 0 when it ran. A text (or
// word) must fit the buffer with its NUL; one that does not, or a call
// without data, answers non-zero.
DM_ENGINE_API int DT_DTECT(int bufferSize, const String& text, int mode, unsigned char proposals);
DM_ENGINE_API int GetDT_errm();
DM_ENGINE_API const char* GetDT_errtp();
DM_ENGINE_API const char* GetDT_charr();
DM_ENGINE_API const char* GetDT_prbuf();

// Hyphenation of a word: 0 when it ran. The break array begins with one
// pair that is no break (the number of breaks, 0); each further pair is
// (position, flags): the position of the last character before the break
// counted from GetDH_afc(), the flags the kind in bits 8 to 11, the type in
// bits 12 to 14 and a character in bits 0 to 7. The chosen break's
// GetDH_had() is the number of characters before it, counted from
// GetDH_afc(); no break leaves it at GetDH_afc().
DM_ENGINE_API int DH_DHYPH(int bufferSize, const String& word);
DM_ENGINE_API const int* GetDH_radr();
DM_ENGINE_API int GetDH_cap();
DM_ENGINE_API int GetDH_afc();
DM_ENGINE_API int GetDH_had();
DM_ENGINE_API int GetDH_hpw();
DM_ENGINE_API int GetDH_ic();
DM_ENGINE_API int GetDH_ns();

// The synonyms of a word as one text: "word: entry, entry, ...", empty when
// the engine knows none.
DM_ENGINE_API String DS_DSYNO(int bufferSize, const String& word);
