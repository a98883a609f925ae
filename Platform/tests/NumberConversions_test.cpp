// Inside the running program Qt has set the user's locale, and the C
// library's number conversions follow it: under a German locale strtod
// stops at "4.5"'s point and printf("%.1f") writes "4,5". Product code reads
// and writes numbers only through Platform/Format (or from_chars/to_chars).
// This check reads every product source file of the tree and names each
// call that would follow the locale.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/Ascii.h"
#include "Platform/Format.h"

namespace fs = std::filesystem;

namespace {

// Calls that read a number in the locale (or the sscanf family, which may).
const std::set<std::string> kLocaleReaders = {
    "atof",     "atoi",  "atol",    "atoll",   "strtod", "strtof", "strtold", "strtol", "strtoll", "strtoul",
    "strtoull", "stod",  "stof",    "stold",   "stoi",   "stol",   "stoll",   "stoul",  "stoull",  "sscanf",
    "fscanf",   "scanf", "vsscanf", "vfscanf", "vscanf", "wcstod", "wcstof",  "wcstold"};
// printf-style calls, wrong only when their format holds a floating conversion.
const std::set<std::string> kPrinters = {"printf",   "fprintf",   "sprintf", "snprintf", "vprintf",  "vfprintf",
                                         "vsprintf", "vsnprintf", "dprintf", "vdprintf", "asprintf", "vasprintf"};

struct SToken {
    enum EKind { eName, eString, ePunct } kind;
    std::string text;
    int line;
};

// The tokens of a C++ text that matter here: names, string literals (their
// contents) and punctuation; comments, character literals and numbers are
// dropped, so a name inside a comment or a string is no call.
std::vector<SToken> Tokens(const std::string& s) {
    std::vector<SToken> out;
    int line = 1;
    size_t i = 0;
    auto advance = [&](size_t to) {
        for (; i < to && i < s.size(); ++i)
            if (s[i] == '\n') ++line;
    };
    while (i < s.size()) {
        const char c = s[i];
        if (c == '\n' || IsAsciiSpace(c)) {
            advance(i + 1);
        } else if (s.compare(i, 2, "//") == 0) {
            advance(s.find('\n', i) == std::string::npos ? s.size() : s.find('\n', i));
        } else if (s.compare(i, 2, "/*") == 0) {
            const size_t end = s.find("*/", i + 2);
            advance(end == std::string::npos ? s.size() : end + 2);
        } else if (c == 'R' && i + 1 < s.size() && s[i + 1] == '"') {
            // A raw string: R"delim( ... )delim".
            const size_t open = s.find('(', i + 2);
            if (open == std::string::npos) break;
            const std::string close = ")" + s.substr(i + 2, open - i - 2) + "\"";
            const size_t end = s.find(close, open + 1);
            const int at = line;
            const std::string body = s.substr(open + 1, (end == std::string::npos ? s.size() : end) - open - 1);
            advance(end == std::string::npos ? s.size() : end + close.size());
            out.push_back({SToken::eString, body, at});
        } else if (c == '"' || c == '\'') {
            std::string body;
            const int at = line;
            size_t j = i + 1;
            for (; j < s.size() && s[j] != c && s[j] != '\n'; ++j) {
                if (s[j] == '\\' && j + 1 < s.size()) body += s[j++];
                body += s[j];
            }
            advance(j + 1);
            if (c == '"') out.push_back({SToken::eString, body, at});
        } else if (IsAsciiAlpha(c) || c == '_') {
            size_t j = i;
            while (j < s.size() && (IsAsciiAlnum(s[j]) || s[j] == '_')) ++j;
            out.push_back({SToken::eName, s.substr(i, j - i), line});
            advance(j);
        } else if (IsAsciiDigit(c)) {
            size_t j = i;
            while (j < s.size() && (IsAsciiAlnum(s[j]) || s[j] == '.' || s[j] == '\'')) ++j;
            advance(j);
        } else {
            out.push_back({SToken::ePunct, std::string(1, c), line});
            advance(i + 1);
        }
    }
    return out;
}

// A printf conversion of a floating value: %f, %.3f, %5.2e, %Lg, %a ...
bool HasFloatingConversion(const std::string& format) {
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        size_t j = i + 1;
        if (j < format.size() && format[j] == '%') {
            i = j;
            continue;
        }
        while (j < format.size() && std::string("-+ #0'").find(format[j]) != std::string::npos) ++j;
        while (j < format.size() && (IsAsciiDigit(format[j]) || format[j] == '*' || format[j] == '.')) ++j;
        while (j < format.size() && std::string("hlLqjzt").find(format[j]) != std::string::npos) ++j;
        if (j < format.size() && std::string("fFeEgGaA").find(format[j]) != std::string::npos) return true;
        i = j;
    }
    return false;
}

struct SFinding {
    int line;
    std::string call;
    std::string advice;
};

const char kReadAdvice[] =
    "reads numbers in the user's locale; use ParseWholeNumber, ParseWholeInteger or ParseLeading... of "
    "Platform/Format.h";
const char kWriteAdvice[] =
    "writes a floating value in the user's locale; use Format or FormatNumber of Platform/Format.h";

// Each locale-following call of a text.
std::vector<SFinding> LocaleCalls(const std::string& text) {
    const std::vector<SToken> t = Tokens(text);
    std::vector<SFinding> found;
    for (size_t k = 0; k + 1 < t.size(); ++k) {
        if (t[k].kind != SToken::eName || t[k + 1].text != "(") continue;
        // obj.atoi( or p->stod( is some class's own operation.
        if (k > 0 && (t[k - 1].text == "." || (t[k - 1].text == ">" && k > 1 && t[k - 2].text == "-"))) continue;
        const std::string& name = t[k].text;
        if (kLocaleReaders.count(name)) {
            found.push_back({t[k].line, name, kReadAdvice});
        } else if (kPrinters.count(name)) {
            int depth = 0;
            std::string formats;
            for (size_t j = k + 1; j < t.size(); ++j) {
                if (t[j].text == "(") ++depth;
                if (t[j].text == ")" && --depth == 0) break;
                if (t[j].kind == SToken::eString) formats += t[j].text;
            }
            if (HasFloatingConversion(formats)) found.push_back({t[k].line, name, kWriteAdvice});
        }
    }
    return found;
}

bool IsSource(const fs::path& p) {
    const std::string e = p.extension().string();
    return e == ".cpp" || e == ".h" || e == ".cc" || e == ".hpp" || e == ".c";
}

// Product code: not tests, their kits, benchmarks or fuzzers; and not the
// one formatting module, which pins the C locale around its printf.
bool IsProduct(const fs::path& relative) {
    if (relative == fs::path("Platform/Format.cpp")) return false;
    for (const auto& part : relative)
        if (part == "tests" || part == "testkit" || part == "bench" || part == "fuzz") return false;
    return true;
}

// The product sources under the source root, build trees and hidden folders
// left out.
std::vector<fs::path> ProductSources(const fs::path& root) {
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path& p = it->path();
        if (it->is_directory()) {
            const std::string name = p.filename().string();
            if ((!name.empty() && name[0] == '.') || fs::exists(p / "CMakeCache.txt")) it.disable_recursion_pending();
            continue;
        }
        const fs::path relative = fs::relative(p, root);
        if (it->is_regular_file() && IsSource(p) && IsProduct(relative)) files.push_back(relative);
    }
    return files;
}

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(NumberConversions, TheCheckFindsCallsAndNothingElse) {
    // clang-format off
    const std::string sample = R"cpp(
// strtod in a comment, and atoi(" in a comment ") too
const char* a = "atof(x) in a string";
/* sscanf("%f") in a block
   comment */
double b = std::strtod(text.c_str(), nullptr);
int c = atoi(s);
int d = reader.stoi(s);
std::string e = Format("%.3f", 0.25);
std::snprintf(buf, sizeof buf, "%d items", n);
std::snprintf(buf, sizeof buf,
              "%5.2f%%", share);
printf("%s %Lg\n", name, value);
std::string f = R"(strtod("1.5"))";
long g = std::stol(number);
)cpp";
    // clang-format on
    std::vector<std::string> found;
    for (const SFinding& f : LocaleCalls(sample)) found.push_back(std::to_string(f.line) + " " + f.call);
    EXPECT_EQ(found, (std::vector<std::string>{"6 strtod", "7 atoi", "11 snprintf", "13 printf", "15 stol"}));
}

TEST(NumberConversions, NoProductFileConvertsNumbersInTheUsersLocale) {
    const fs::path root = PLIX_SOURCE_ROOT;
    const std::vector<fs::path> files = ProductSources(root);
    // The walk reached the product: the program's entry and the formatter.
    EXPECT_NE(std::find(files.begin(), files.end(), fs::path("Volleyball/app/main.cpp")), files.end());
    EXPECT_NE(std::find(files.begin(), files.end(), fs::path("Korvex/core/exchange/KorvexCareer.cpp")), files.end());
    for (const fs::path& f : files)
        for (const SFinding& call : LocaleCalls(ReadAll(root / f)))
            ADD_FAILURE() << f.string() << ":" << call.line << ": " << call.call << " " << call.advice;
}

}  // namespace
