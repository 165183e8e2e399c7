// The Polish consonant cluster table of the hyphenator.
#pragma once

namespace lingu::hungarian {

// Rows grouped by value: the rows' letters (UTF-8) separated by blanks.
struct PolishClusterRows {
  int value;
  const char* rows;
};
extern const PolishClusterRows kPolishClusterRows[];
extern const int kPolishClusterRowGroups;

}  // namespace lingu::hungarian
