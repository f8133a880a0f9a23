/*
 * Converts text to numbers through the C library's strtol family and guesses which known word a
 * misspelt one meant. The number readers report failure by returning false and leave the output
 * value untouched then. The word search ranks its candidates by a prefix test first and by edit
 * distance after that, both blind to case. Nothing is kept between calls.
 */
#include "platform/text.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>

bool ReadWholeNumber(const std::string& text, int64_t low, int64_t high, int64_t& value)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const long long read = std::strtoll(text.c_str(), &end, 10);
    // In order: no digits were read, something follows the number, strtoll reported overflow
    // through errno (hence the reset above), or the value is out of range.
    if (end == text.c_str() || *end != '\0' || errno != 0 || read < low || read > high)
        return false;
    value = read;
    return true;
}

bool ReadWholeNumber(const std::string& text, int64_t low, int64_t high, int& value)
{
    int64_t read = 0;
    // Narrowing the bounds to those of an int first makes the cast below lossless, whatever range
    // the caller passed.
    if (low < INT_MIN)
        low = INT_MIN;
    if (high > INT_MAX)
        high = INT_MAX;
    if (!ReadWholeNumber(text, low, high, read))
        return false;
    value = static_cast<int>(read);
    return true;
}

bool ReadClampedNumber(const std::string& text, int64_t low, int64_t high, int64_t& value)
{
    const size_t digits = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    // Here digits is the index where the digits must begin, so a size equal to it means an empty
    // text or a lone sign. The scan also refuses blanks, which strtoll would skip.
    if (text.size() == digits || text.find_first_not_of("0123456789", digits) != std::string::npos)
        return false;
    errno = 0;
    const long long read = std::strtoll(text.c_str(), nullptr, 10); // LLONG_MIN or MAX past them
    // Overflow needs no check, since strtoll saturates: twenty nines with a range of 0..100 read
    // as LLONG_MAX and become 100.
    value = read < low ? low : read > high ? high : read;
    return true;
}

int ReadLeadingNumber(const char* text)
{
    errno = 0;
    return ClampToInt(std::strtol(text, nullptr, 10));
}

int ClampToInt(int64_t value)
{
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

std::vector<std::string> SplitWords(const std::string& text)
{
    std::istringstream stream(text);
    std::vector<std::string> words;
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

namespace {

char Lower(char c)
{
    // tolower is undefined for negative values other than EOF, which a plain char above 127 may
    // be.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Whether one text starts with the other, in any case (and neither is empty).
bool OneStartsTheOther(const std::string& a, const std::string& b)
{
    const size_t common = std::min(a.size(), b.size());
    if (common == 0)
        return false;
    for (size_t i = 0; i < common; ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

// The fewest letters inserted, removed or replaced to turn a into b, in any case.
size_t EditDistance(const std::string& a, const std::string& b)
{
    // One row of the edit table is enough: before pass i, row[j] holds the distance from the first
    // i - 1 letters of a to the first j of b.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            // Saved before it is overwritten, because the next column needs it as its diagonal.
            const size_t above = row[j];
            const size_t replaced = diagonal + (Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1);
            row[j] = std::min({ replaced, above + 1, row[j - 1] + 1 });
            diagonal = above;
        }
    }
    return row[b.size()];
}

} // namespace

std::string NearestWord(const std::string& word, const std::vector<std::string>& known)
{
    std::string nearest;
    size_t best = SIZE_MAX;
    for (const std::string& candidate : known) {
        // The added 1 keeps 0 for prefix matches: for "hash", HASHTABLE scores 0 and beats CASH,
        // which is one edit away and scores 2.
        const size_t distance
            = OneStartsTheOther(word, candidate) ? 0 : EditDistance(word, candidate) + 1;
        // The strict comparison lets the earliest candidate win a tie, so the order of known
        // matters.
        if (distance < best) {
            best = distance;
            nearest = candidate;
        }
    }
    return nearest;
}

std::string NearestWord(const std::string& word, std::initializer_list<const char*> known)
{
    return NearestWord(word, std::vector<std::string>(known.begin(), known.end()));
}
