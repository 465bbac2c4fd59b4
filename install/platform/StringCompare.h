// String comparison by the user's locale.
//
// Windows compares texts for people with lstrcmpA (case counts) and lstrcmpiA (case ignored):
// both sort by the locale's word order, not by character codes, and return a negative number,
// 0 or a positive number (here -1, 0 and 1, as Windows gives them) for less, equal and greater.
// For the ASCII characters that order is:
// - first level: the characters' weights, the hyphen "-" and the apostrophe "'" left out (so that
//   "coop" and "co-op" sort together); every other character that is no letter or digit (blank,
//   punctuation, symbols, control characters, in code order) comes before the digits, the digits
//   before the letters, and a letter weighs the same in both cases ("a" < "B", "10" < "9"); a
//   text that is a prefix of the other comes first;
// - second level, lstrcmpA only: at the first letter whose case differs, lower case comes first
//   ("abc" < "ABC");
// - last level: the left-out hyphens and apostrophes, the text with fewer of them first, then by
//   their positions.
// Bytes above 127 (no ASCII) sort after the letters, in code order. A null pointer sorts before
// every text, two null pointers are equal. Neither function sets the last error.
//
// Both may be called from any thread.
#pragma once

namespace platform {

// lstrcmpA: -1, 0 or 1 as the first text sorts before, with or after the second; case counts.
int lstrcmpA(const char* first, const char* second);

// lstrcmpiA: the same with the case of letters ignored.
int lstrcmpiA(const char* first, const char* second);

}  // namespace platform
