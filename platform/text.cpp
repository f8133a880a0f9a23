#include "platform/text.h"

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
    if (end == text.c_str() || *end != '\0' || errno != 0 || read < low || read > high)
        return false;
    value = read;
    return true;
}

bool ReadWholeNumber(const std::string& text, int64_t low, int64_t high, int& value)
{
    int64_t read = 0;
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
    if (text.size() == digits || text.find_first_not_of("0123456789", digits) != std::string::npos)
        return false;
    errno = 0;
    const long long read = std::strtoll(text.c_str(), nullptr, 10); // LLONG_MIN or MAX past them
    value = read < low ? low : read > high ? high : read;
    return true;
}

int ReadLeadingNumber(const char* text)
{
    errno = 0;
    const long value = std::strtol(text, nullptr, 10);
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
