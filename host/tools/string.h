// The host tools library's 8-bit string and its conversion to and from the
// 16-bit string. Encoding 9 is Windows-1252, the one 8-bit encoding of the
// component layer.
#pragma once

#include <string>
#include <vector>

#include "host/runtime/strings.h"

using String = std::string;
using ZqStrings = std::vector<String>;
using ZqPtrarr = std::vector<void*>;

constexpr int kEncodingCp1252 = 9;

// A 16-bit text to 8-bit text; a character that the encoding lacks becomes
// '?'. Encodings other than 9 are taken as 9.
String HqStringToString(const HqString& text, int encoding = kEncodingCp1252);
// 8-bit text to a 16-bit text; the five bytes without a character in
// Windows-1252 keep their own value.
HqString StringToHqString(const String& text, int encoding = kEncodingCp1252);

// One byte of Windows-1252 as its character, and the reverse (false when the
// character has no byte).
char16_t Cp1252ToUnicode(unsigned char byte);
bool UnicodeToCp1252(char16_t c, unsigned char& byte);

// UTF-8 and the 16-bit string (a bad byte becomes U+FFFD).
HqString Utf8ToHqString(const std::string& utf8);
std::string HqStringToUtf8(const HqString& text);
