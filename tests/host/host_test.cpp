// The host stand-ins: text conversions, file URLs, streams, listings, the
// configuration registry file and the safe replacement of files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/framework/config_registry.h"
#include "host/framework/medium.h"
#include "host/runtime/any.h"
#include "host/tools/dir_entry.h"
#include "host/tools/international.h"
#include "host/tools/stream.h"
#include "host/tools/string.h"
#include "host/tools/url.h"
#include "tests/support/temp_dir.h"

namespace lingu::test {
namespace {

TEST(HostText, Cp1252BothWays) {
  EXPECT_EQ(StringToHqString("\x80\x92\xE9"), u"\u20ac\u2019\u00e9");
  EXPECT_EQ(HqStringToString(u"\u20ac\u2019\u00e9"), "\x80\x92\xE9");
  EXPECT_EQ(HqStringToString(u"\u4e00"), "?");  // outside the encoding
  // All bytes but NUL must survive the round trip, including the five that Windows-1252 leaves
  // unassigned (81, 8D, 8F, 90 and 9D), so none of them may turn into "?".
  std::string all;
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(HqStringToString(StringToHqString(all)), all);
  // The last character lies above U+FFFF and takes two UTF-16 units, which must be joined again
  // into one four-byte UTF-8 sequence.
  EXPECT_EQ(HqStringToUtf8(Utf8ToHqString("caf\xC3\xA9 \xF0\x9F\x98\x80")), "caf\xC3\xA9 \xF0\x9F\x98\x80");
}

TEST(HostText, IsoNamesAndCase) {
  String iso, country;
  // The low ten bits give the language and the bits above them the region: 0x0C09 is language 9,
  // English, with region 3, Australia.
  EXPECT_TRUE(ConvertLanguageToIsoNames(0x0C09, iso, country));
  EXPECT_EQ(iso + "-" + country, "en-AU");
  EXPECT_FALSE(ConvertLanguageToIsoNames(0, iso, country));
  // The names are matched without regard to case, and the unknown pair below gives 0.
  EXPECT_EQ(ConvertIsoNamesToLanguage("PT", "br"), 0x0416);
  EXPECT_EQ(ConvertIsoNamesToLanguage("xx", "YY"), 0);
  International intl;
  // Lowering covers the accented letters of the single-byte encoding as well as ASCII: C4 becomes
  // E4.
  EXPECT_EQ(intl.Lower("Standard.DIC\xC4"), "standard.dic\xE4");
  EXPECT_TRUE(intl.IsStringType("70173", 2));
  EXPECT_TRUE(intl.IsStringType("12.03.1999", 2));
  EXPECT_FALSE(intl.IsStringType("J.R.", 2));
}

TEST(HostUrl, PathsRoundTrip) {
  // The space, percent sign, question mark and hash all have a meaning in URLs, so unless they are
  // escaped the path would come back cut or changed. E9 is a single non-ASCII byte.
  const std::string paths[] = {"/tmp/a b/100% sure.dic", "/home/x/\xE9t\xE9.dic", "/a/b?c#d.dic", "/"};
  for (const std::string& path : paths) {
    HqUrlObject url;
    ASSERT_TRUE(url.SetQualifiedURL(path));
    const std::string text = url.GetMainURL();
    EXPECT_EQ(text.find(' '), std::string::npos);
    EXPECT_EQ(HqUrlObject(text, true).PathToFileName(), path);
  }
  // A decoded NUL would cut the path short for system calls, so the whole name is refused. Another
  // scheme also gives no file name, while an incomplete escape at the end is kept as plain text.
  EXPECT_EQ(HqUrlObject("file:///a%00b", true).PathToFileName(), "");
  EXPECT_EQ(HqUrlObject("http://x/y", true).PathToFileName(), "");
  EXPECT_EQ(HqUrlObject("file:///x%2", true).PathToFileName(), "/x%2");
}

TEST(HostStream, BigEndianNumbersAndEnd) {
  ZqMemoryStream out;
  // Numbers go out high byte first: 0x0102 as 01 02 and -2, which is FFFE in two's complement, as
  // FF FE. With the single byte for the character that makes five.
  out << uint16_t{0x0102} << int16_t{-2} << 'z';
  EXPECT_EQ(out.bytes(), std::string("\x01\x02\xFF\xFEz", 5));
  ZqMemoryStream in(out.bytes());
  uint16_t a = 0;
  int16_t b = 0;
  char c = 0;
  in >> a >> b >> c;
  EXPECT_EQ(a, 0x0102);
  EXPECT_EQ(b, -2);
  EXPECT_EQ(c, 'z');
  // Taking the last byte is not yet an error; only the read after it sets the end and error
  // states.
  EXPECT_EQ(in.GetError(), 0u);
  in >> a;
  EXPECT_TRUE(in.IsEof());
  EXPECT_NE(in.GetError(), 0u);
}

TEST(HostDir, ListsOnlyRegularFiles) {
  TempDir dir;
  dir.write("b.dic", "x");
  dir.write("a.dic", "x");
  // Opening a FIFO to look at it could block for ever, so its type has to be found without opening
  // it.
  ASSERT_EQ(::mkfifo(dir.file("fifo.dic").c_str(), 0644), 0);
  // A link to itself can't be resolved, so it must be left out without failing the listing.
  ASSERT_EQ(::symlink("self", dir.file("self").c_str()), 0);
  ASSERT_EQ(::symlink("a.dic", dir.file("link.dic").c_str()), 0);
  ::mkdir(dir.file("sub").c_str(), 0755);
  Dir listing(HqDirEntry(dir.path()));
  // The links are followed: link.dic counts because its target is a regular file, and it keeps its
  // own name. The names come sorted, although b.dic was written first.
  ASSERT_EQ(listing.Count(), 3u);
  EXPECT_EQ(listing[0].GetName(), "a.dic");
  EXPECT_EQ(listing[1].GetName(), "b.dic");
  EXPECT_EQ(listing[2].GetName(), "link.dic");
  EXPECT_EQ(Dir(HqDirEntry(dir.file("missing"))).Count(), 0u);
  EXPECT_EQ(HqDirEntry("/x/y.tar.gz").GetExtension(), "gz");
  EXPECT_EQ(HqDirEntry("/x/y").GetExtension(), "");
}

TEST(HostMedium, ReplacesOnlyWhenComplete) {
  TempDir dir;
  dir.write("f", "old");
  {
    // The inner block makes the destructor run before the check below; without a Commit it must
    // discard the new bytes.
    WmqMedium m(HqDirEntry(dir.file("f")), WmqMedium::kWrite);
    ZqStream* out = m.GetOutStream();
    ASSERT_NE(out, nullptr);
    out->Write("new", 3);
    // not committed: the old file stays and the new one goes
  }
  EXPECT_EQ(dir.read("f"), "old");
  WmqMedium m(HqDirEntry(dir.file("f")), WmqMedium::kWrite);
  m.GetOutStream()->Write("new", 3);
  // Close comes before Commit, so the written bytes are complete before they replace the old file.
  EXPECT_TRUE(m.Close());
  EXPECT_TRUE(m.Commit());
  EXPECT_EQ(dir.read("f"), "new");
  int files = 0;
  Dir listing{HqDirEntry(dir.path())};
  files = static_cast<int>(listing.Count());
  // A count of 1 shows that neither the abandoned write nor the committed one left a working file
  // beside "f".
  EXPECT_EQ(files, 1);
  WmqMedium fifo(dir.file("nothing"), WmqMedium::kRead);
  EXPECT_EQ(fifo.GetInStream(), nullptr);
}

TEST(HostRegistry, AnyBytesAndDuplicates) {
  TempDir dir;
  // The length of 58 is the exact byte count of the literal. The backslash and n in the last line
  // are two characters in the file, which the reader turns into one newline, and the CR before the
  // line end is dropped.
  dir.write("reg", std::string("no equals here\n=novalue\na/b=1\na/b=2\n\xFF\xFE=\x01\nx=with\\nnewline\r\n", 58));
  Ref<ConfigRegistry> r(new ConfigRegistry(dir.file("reg")));
  // The key is given twice and the later line wins.
  EXPECT_EQ(r->getRootKey()->openKey(u"a/b")->getStringValue(), u"2");
  EXPECT_EQ(r->getRootKey()->openKey(u"x")->getStringValue(), u"with\nnewline");
  // A line without an equals sign makes no key, and opening an absent key gives an empty
  // reference.
  EXPECT_FALSE(r->getRootKey()->openKey(u"no equals here").is());
  r->getRootKey()->createKey(u"Linguistic/Key")->setStringValue(u"v\\1");
  ASSERT_TRUE(r->save());
  Ref<ConfigRegistry> again(new ConfigRegistry(dir.file("reg")));
  EXPECT_EQ(again->getRootKey()->openKey(u"Linguistic/Key")->getStringValue(), u"v\\1");
  // The newline has to be escaped again on saving, or the value would break into two lines and
  // come back cut.
  EXPECT_EQ(again->getRootKey()->openKey(u"x")->getStringValue(), u"with\nnewline");
}

// A registry whose folder and the folder above it do not exist yet (a new
// user's ~/.config/lingu) is saved with both made.
TEST(HostRegistry, SavesIntoFoldersItMakes) {
  TempDir dir;
  const std::string path = dir.file("config/lingu/registry");
  // The missing file must not stop the registry from being built; keys can be added and are
  // written out by save.
  Ref<ConfigRegistry> r(new ConfigRegistry(path));
  r->getRootKey()->createKey(u"Linguistic/Key")->setStringValue(u"v");
  ASSERT_TRUE(r->save());
  Ref<ConfigRegistry> again(new ConfigRegistry(path));
  EXPECT_EQ(again->getRootKey()->openKey(u"Linguistic/Key")->getStringValue(), u"v");
}

TEST(HostAny, Conversions) {
  // An out-of-range number keeps its low 16 bits: 70000 - 65536 = 4464. For 1e300 and the text
  // "nan" the answer is 0, as C++ leaves a direct cast of such values to an integer undefined.
  EXPECT_EQ(TypeConversion::toINT16(XobAny(70000.0)), 4464);
  EXPECT_EQ(TypeConversion::toINT16(XobAny(1e300)), 0);
  EXPECT_EQ(TypeConversion::toINT16(XobAny(HqString(u"nan"))), 0);
  EXPECT_TRUE(TypeConversion::toBOOL(XobAny(int16_t{3})));
  EXPECT_FALSE(TypeConversion::toBOOL(XobAny()));
  Locale l;
  EXPECT_FALSE(TypeConversion::toLocale(XobAny(true), l));
  // The text is split at the hyphen into language and country. A value that is not text, like the
  // bool above, is refused.
  EXPECT_TRUE(TypeConversion::toLocale(XobAny(HqString(u"de-CH")), l));
  EXPECT_EQ(l.Country, u"CH");
}

}  // namespace
}  // namespace lingu::test
