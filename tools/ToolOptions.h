#pragma once
// The options of the build's own programs (tools, benches): "--name VALUE"
// or "--name=VALUE", and "--help" or "-h". A program takes its options
// first and refuses any it does not know, so a mistyped option is never
// taken as a name.

#include <charconv>
#include <string>
#include <system_error>
#include <vector>

class CToolOptions {
public:
    CToolOptions(int argc, char** argv) {
        for (int i = 1; i < argc; ++i) m_args.emplace_back(argv[i]);
    }

    bool Help() const {
        for (const std::string& a : m_args)
            if (a == "--help" || a == "-h") return true;
        return false;
    }

    // Takes "--name VALUE" or "--name=VALUE" out of the arguments; false
    // when the option is not there.
    bool TakeText(const std::string& name, std::string& value) {
        for (size_t i = 0; i < m_args.size(); ++i) {
            if (m_args[i] == name) {
                if (i + 1 >= m_args.size()) {
                    Fail(name + " needs a value");
                    m_args.erase(m_args.begin() + static_cast<long>(i));
                    return false;
                }
                value = m_args[i + 1];
                m_args.erase(m_args.begin() + static_cast<long>(i), m_args.begin() + static_cast<long>(i) + 2);
                return true;
            }
            if (m_args[i].rfind(name + "=", 0) == 0) {
                value = m_args[i].substr(name.size() + 1);
                m_args.erase(m_args.begin() + static_cast<long>(i));
                return true;
            }
        }
        return false;
    }

    // A whole number from low to high; value keeps its default when the
    // option is not given, and a value that is not such a number is an error.
    void TakeNumber(const std::string& name, long long low, long long high, long long& value) {
        std::string text;
        if (!TakeText(name, text)) return;
        long long n = 0;
        const char* end = text.data() + text.size();
        const auto [ptr, ec] = std::from_chars(text.data(), end, n);
        if (text.empty() || ec != std::errc() || ptr != end || n < low || n > high) {
            Fail(name + " takes a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                 ", not \"" + text + "\"");
            return;
        }
        value = n;
    }

    // Takes "--name" alone out of the arguments; true when it was there.
    bool TakeFlag(const std::string& name) {
        for (size_t i = 0; i < m_args.size(); ++i)
            if (m_args[i] == name) {
                m_args.erase(m_args.begin() + static_cast<long>(i));
                return true;
            }
        return false;
    }

    // What no option took. An option left over is unknown: an error.
    std::vector<std::string> Rest() {
        for (const std::string& a : m_args)
            if (a.size() > 1 && a[0] == '-') Fail("unknown option \"" + a + "\"");
        return m_args;
    }

    // What no option took, unchecked: for a program that hands it on.
    const std::vector<std::string>& Remaining() const { return m_args; }

    // Empty while every option was sound; else the first fault.
    const std::string& Error() const { return m_error; }

private:
    void Fail(const std::string& why) {
        if (m_error.empty()) m_error = why;
    }

    std::vector<std::string> m_args;
    std::string m_error;
};
