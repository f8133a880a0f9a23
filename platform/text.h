#pragma once
// Reading numbers and words out of command and file text, the same way everywhere.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// A whole decimal number that is all of text (an optional sign, digits, nothing else) and lies
// within low..high; false for anything else (an empty text, a blank, an overflow).
[[nodiscard]] bool ReadWholeNumber(
    const std::string& text, int64_t low, int64_t high, int64_t& value);
[[nodiscard]] bool ReadWholeNumber(const std::string& text, int64_t low, int64_t high, int& value);

// A whole decimal number that is all of text (an optional sign, digits, nothing else), of any
// length, clamped into low..high; false for anything else.
[[nodiscard]] bool ReadClampedNumber(
    const std::string& text, int64_t low, int64_t high, int64_t& value);

// The number a text starts with, as atoi reads it (leading blanks and a sign, digits up to the
// first other character), clamped to an int; 0 when there is none.
[[nodiscard]] int ReadLeadingNumber(const char* text);

// value cut into the range of an int.
[[nodiscard]] int ClampToInt(int64_t value);

// The words of text: its runs of characters between blanks (spaces, tabs, line ends).
[[nodiscard]] std::vector<std::string> SplitWords(const std::string& text);

// Of the words known, the one nearest to word: one that starts with word, or that word starts
// with, first (HASH for HASHTABLE); else the one fewest letter edits away (any case); empty
// when known is empty.
[[nodiscard]] std::string NearestWord(
    const std::string& word, std::initializer_list<const char*> known);
[[nodiscard]] std::string NearestWord(
    const std::string& word, const std::vector<std::string>& known);
