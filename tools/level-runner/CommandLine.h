#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace game::runner
{
// The text as a whole number written in decimal digits alone, at least
// `least`; false for anything else (a sign, a fraction, an exponent, letters,
// a value past 2147483647).
inline bool wholeNumber(const std::string& text, unsigned least, unsigned& value)
{
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const unsigned long long read = std::stoull(text);
    if (read < least || read > 0x7FFFFFFFull)
        return false;
    value = static_cast<unsigned>(read);
    return true;
}

// A level ("7") or a range of levels ("1-50") among the levels 1 to last,
// added to levels in order; false for anything else (a number that is not
// whole, a level past last, a range running backwards).
inline bool readLevels(const std::string& text, unsigned last, std::vector<int>& levels)
{
    const size_t dash = text.find('-');
    unsigned from = 0, to = 0;
    if (!wholeNumber(text.substr(0, dash), 1, from) ||
        !wholeNumber(dash == std::string::npos ? text : text.substr(dash + 1), 1, to) || to < from || to > last)
        return false;
    for (unsigned level = from; level <= to; ++level)
        levels.push_back(static_cast<int>(level));
    return true;
}

// The command line of the runner's programs, read one argument after the
// other; an option's value that is missing or not what it must be ends the
// program with a message and exit code 2.
class GCommandLine
{
public:
    GCommandLine(int argc, char** argv) : m_argc(argc), m_argv(argv) {}

    // The next argument into `arg`; false once all are read.
    bool next(std::string& arg)
    {
        if (++m_index >= m_argc)
            return false;
        arg = m_argv[m_index];
        return true;
    }

    // The value that follows the option `name`.
    std::string value(const char* name)
    {
        if (m_index + 1 >= m_argc)
        {
            std::fprintf(stderr, "%s needs a value\n", name);
            std::exit(2);
        }
        return m_argv[++m_index];
    }

    // The value that follows the option `name`, a whole number from `least`
    // to `most`; `what` says what it must be, and the refusal names both
    // limits.
    unsigned number(const char* name, unsigned least, const char* what, unsigned most = kMostWhole)
    {
        const std::string text = value(name);
        unsigned result = 0;
        if (!wholeNumber(text, least, result) || result > most)
        {
            std::fprintf(stderr, "%s needs %s from %u to %u, not \"%s\"\n", name, what, least, most, text.c_str());
            std::exit(2);
        }
        return result;
    }

    // The largest whole number a command line takes.
    static constexpr unsigned kMostWhole = 0x7FFFFFFF;

private:
    int m_argc;
    char** m_argv;
    int m_index = 0;
};
} // namespace game::runner
