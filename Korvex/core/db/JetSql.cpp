/*
 * Translates Jet SQL into SQLite SQL by splitting the text into tokens that keep every character,
 * including blanks, so untouched tokens are written back exactly. A view of the non-blank tokens
 * with matched parentheses lets the translator give single tokens new text plus text before and
 * after (the COALESCE wraps of a "&" chain). The same tokenizer and view serve RewriteJetNames,
 * which swaps the names a text refers to, and JetSelectAliases, which reads the result column
 * names of a select list. The quoting helpers are the single forms for text literals, Jet bracket
 * names and SQLite names, and RegisterJetFunctions adds FIRST and VAL to a connection.
 */
#include "Korvex/core/db/JetSql.h"

#include <charconv>
#include <cstring>
#include <string_view>

#include "Korvex/core/db/KorvexSqlError.h"
#include "Platform/Ascii.h"
#include "Platform/Format.h"

namespace {

// Bracket is a [name], CrossDb a "[; database=...]" clause, Param a "?" with optional digits,
// Punct any other one- or two-character token.
enum class EKind { Space, Word, Bracket, CrossDb, Text, Number, Param, Punct };

struct SToken {
    EKind kind;
    std::string raw;    // as written
    std::string value;  // text of a literal, name in brackets, path of a cross-database clause
};

// Bytes from 0x80 up count as letters, so UTF-8 names read as whole words; "$" may continue a word
// but not start it.
bool IsWordStart(unsigned char c) { return IsAsciiAlpha(static_cast<char>(c)) || c == '_' || c >= 0x80; }
bool IsWordChar(unsigned char c) { return IsAsciiAlnum(static_cast<char>(c)) || c == '_' || c == '$' || c >= 0x80; }

// ASCII comparison without regard to case, without building strings (the
// translator runs for every query and every formula).
inline char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

// Matches only when word has exactly n characters: a shorter word fails at its null, a longer one
// at word[n]; e.g. "an" against "AND" fails on "D".
bool SameNoCase(const char* a, size_t n, const char* word) {
    for (size_t i = 0; i < n; ++i)
        if (!word[i] || Fold(a[i]) != Fold(word[i])) return false;
    return word[n] == '\0';
}

bool SameNoCase(const std::string& a, const char* word) { return SameNoCase(a.data(), a.size(), word); }

// The size check comes first so the compare never reads past the end of s.
bool StartsWithNoCase(const std::string& s, size_t at, const char* word) {
    size_t n = std::strlen(word);
    return s.size() >= at + n && SameNoCase(s.data() + at, n, word);
}

// Reads up to the closing quote (doubled quotes stand for one); at points
// after the opening one. Returns the position after the closing quote.
size_t ReadQuoted(const std::string& s, size_t at, char close, std::string& value, const std::string& jet) {
    // Example: after the opening quote of 'it''s' the value becomes "it's" and the position after
    // the last quote is returned.
    for (size_t i = at; i < s.size(); ++i) {
        if (s[i] != close) {
            value += s[i];
        } else if (i + 1 < s.size() && s[i + 1] == close) {
            value += close;
            ++i;
        } else {
            return i + 1;
        }
    }
    // Reached when the text ends before a lone closing quote.
    throw CKorvexSqlError(std::string("Unterminated ") + (close == ']' ? "name" : "text") + " in the query.", jet);
}

// Each branch takes at least one character and every character lands in one token's raw text, so
// joining the raws gives jet back.
std::vector<SToken> Tokenize(const std::string& jet) {
    std::vector<SToken> out;
    size_t i = 0;
    const size_t n = jet.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(jet[i]);
        size_t start = i;
        SToken t{EKind::Punct, "", ""};
        if (IsAsciiSpace(static_cast<char>(c))) {
            while (i < n && IsAsciiSpace(jet[i])) ++i;
            t.kind = EKind::Space;
        } else if (c == '"' || c == '\'') {
            i = ReadQuoted(jet, i + 1, static_cast<char>(c), t.value, jet);
            t.kind = EKind::Text;
        } else if (c == '[') {
            i = ReadQuoted(jet, i + 1, ']', t.value, jet);
            t.kind = EKind::Bracket;
            // Blanks before ";" and after it are allowed and "database=" is matched without case;
            // the value becomes the path after "=".
            size_t p = t.value.find_first_not_of(' ');
            if (p != std::string::npos && t.value[p] == ';') {
                p = t.value.find_first_not_of(' ', p + 1);
                if (p == std::string::npos || !StartsWithNoCase(t.value, p, "database="))
                    throw CKorvexSqlError("Unknown clause " + jet.substr(start, i - start) + " in the query.", jet);
                t.kind = EKind::CrossDb;
                t.value = t.value.substr(p + std::strlen("database="));
            }
        } else if (IsAsciiDigit(static_cast<char>(c)) || (c == '.' && i + 1 < n && IsAsciiDigit(jet[i + 1]))) {
            while (i < n && (IsAsciiDigit(jet[i]) || jet[i] == '.')) ++i;
            if (i < n && (jet[i] == 'e' || jet[i] == 'E')) {
                size_t j = i + 1;
                if (j < n && (jet[j] == '+' || jet[j] == '-')) ++j;
                if (j < n && IsAsciiDigit(jet[j])) {
                    i = j;
                    while (i < n && IsAsciiDigit(jet[i])) ++i;
                }
            }
            t.kind = EKind::Number;
        } else if (IsWordStart(c)) {
            while (i < n && IsWordChar(static_cast<unsigned char>(jet[i]))) ++i;
            t.kind = EKind::Word;
        } else if (c == '?') {
            ++i;
            while (i < n && IsAsciiDigit(jet[i])) ++i;
            t.kind = EKind::Param;
        } else {
            // These pairs become one token; every other character is a token of its own.
            static const char* const pairs[] = {"<>", "<=", ">=", "!=", "==", "||"};
            ++i;
            for (const char* p : pairs)
                if (jet.compare(start, 2, p) == 0) i = start + 2;
        }
        t.raw = jet.substr(start, i - start);
        out.push_back(std::move(t));
    }
    return out;
}

bool IsWord(const SToken& t, const char* word) { return t.kind == EKind::Word && SameNoCase(t.raw, word); }
bool IsPunct(const SToken& t, const char* p) { return t.kind == EKind::Punct && t.raw == p; }

bool InList(const std::string& word, const char* const* list) {
    if (word.size() > 8) return false;  // no listed word is longer
    // Comparing first letters skips most entries without a full compare; word is never empty here,
    // as every token has at least one character.
    const char first = Fold(word[0]);
    for (const char* const* p = list; *p; ++p)
        if (Fold((*p)[0]) == first && SameNoCase(word, *p)) return true;
    return false;
}

// Words that end an operand of "+" or "&": every operator and clause word
// that binds more loosely.
const char* const kClauseWords[] = {"AND",   "OR",  "NOT",    "IN",   "IS",    "LIKE", "BETWEEN",  "SELECT", "FROM",
                                    "WHERE", "AS",  "ON",     "THEN", "ELSE",  "WHEN", "END",      "CASE",   "GROUP",
                                    "ORDER", "BY",  "HAVING", "JOIN", "UNION", "ALL",  "DISTINCT", "LEFT",   "INNER",
                                    "OUTER", "SET", "VALUES", "INTO", "LIMIT", "ASC",  "DESC",     "ESCAPE", nullptr};

// Words that are never names.
const char* const kKeywords[] = {"NULL",   "TRUE", "FALSE", "YES",     "NO",     "DELETE", "UPDATE",
                                 "INSERT", "TOP",  "CROSS", "COLLATE", "EXISTS", nullptr};

// Both lists are matched without regard to case.
bool IsKeyword(const std::string& word) { return InList(word, kClauseWords) || InList(word, kKeywords); }

// The text between open and close, a close inside doubled: the one way a
// text literal, a Jet name and an SQLite name are quoted.
std::string Quoted(const std::string& text, char open, char close) {
    // Example: Quoted("a]b", '[', ']') gives "[a]]b]".
    std::string q(1, open);
    for (char c : text) {
        if (c == close) q += close;
        q += c;
    }
    return q + close;
}

std::string SqlText(const std::string& text) { return Quoted(text, '\'', '\''); }

// The significant (non-blank) tokens and their matching parentheses.
struct SView {
    // A reference: the view must not outlive the token vector it was built on.
    const std::vector<SToken>& toks;
    // Indices into toks of the non-blank tokens; positions p elsewhere in this file index this
    // vector.
    std::vector<size_t> sig;
    // For each parenthesis, the position of its partner; -1 for other tokens and for a parenthesis
    // left unmatched.
    std::vector<long> match;

    explicit SView(const std::vector<SToken>& t) : toks(t) {
        for (size_t i = 0; i < t.size(); ++i)
            if (t[i].kind != EKind::Space) sig.push_back(i);
        match.assign(sig.size(), -1);
        std::vector<long> open;
        for (size_t p = 0; p < sig.size(); ++p) {
            if (IsPunct(at(p), "(")) {
                open.push_back(static_cast<long>(p));
            } else if (IsPunct(at(p), ")") && !open.empty()) {
                match[p] = open.back();
                match[static_cast<size_t>(open.back())] = static_cast<long>(p);
                open.pop_back();
            }
        }
    }
    const SToken& at(long p) const { return toks[sig[static_cast<size_t>(p)]]; }
    long size() const { return static_cast<long>(sig.size()); }
};

// For "+" a "+" or "-" also ends an operand, but for "&" they do not, so in "a & b + c" the right
// operand of "&" is "b + c".
bool IsChainBoundary(const SToken& t, char op) {
    if (t.kind == EKind::Word) return InList(t.raw, kClauseWords);
    if (t.kind != EKind::Punct) return false;
    static const char* const loose[] = {",", ";", "=", "<", ">", "<>", "<=", ">=", "!=", "==", "||", "&", nullptr};
    if (InList(t.raw, loose)) return true;
    return op == '+' && (t.raw == "+" || t.raw == "-");
}

// Walks left skipping whole parenthesised groups and stops at "(", a boundary or an unmatched ")";
// in "x = a + b" it stops at "=" and returns the position of "a". Returns p when nothing precedes.
long LeftOperandStart(const SView& v, long p, char op) {
    long q = p - 1;
    while (q >= 0) {
        const SToken& t = v.at(q);
        if (IsPunct(t, ")")) {
            if (v.match[static_cast<size_t>(q)] < 0) break;
            q = v.match[static_cast<size_t>(q)] - 1;
            continue;
        }
        if (IsPunct(t, "(") || IsChainBoundary(t, op)) break;
        --q;
    }
    return q + 1;
}

// Leading signs belong to the operand, so "a & -b" takes "-b"; when nothing follows the operator
// the span comes out empty (first past last).
long RightOperandEnd(const SView& v, long p, char op) {
    long q = p + 1;
    while (q < v.size() && (IsPunct(v.at(q), "-") || IsPunct(v.at(q), "+"))) ++q;  // a sign belongs to the operand
    while (q < v.size()) {
        const SToken& t = v.at(q);
        if (IsPunct(t, "(")) {
            if (v.match[static_cast<size_t>(q)] < 0) break;
            q = v.match[static_cast<size_t>(q)] + 1;
            continue;
        }
        if (IsPunct(t, ")") || IsChainBoundary(t, op)) break;
        ++q;
    }
    return q - 1;
}

struct SChain {
    std::vector<long> ops;
    std::vector<std::pair<long, long>> operands;  // first and last significant position
};

// From the operator at p, collects operands leftward while the token just before an operand is the
// same operator, then rightward likewise. Example "a & b & c" with p at the second "&": ops are
// the second and first "&", operands b, a and c.
SChain GatherChain(const SView& v, long p, char op) {
    const std::string sym(1, op);
    SChain chain;
    long cur = p;
    for (;;) {
        long s = LeftOperandStart(v, cur, op);
        chain.ops.push_back(cur);
        chain.operands.emplace_back(s, cur - 1);
        if (s - 1 < 0 || !IsPunct(v.at(s - 1), sym.c_str())) break;
        cur = s - 1;
    }
    cur = p;
    for (;;) {
        long e = RightOperandEnd(v, cur, op);
        chain.operands.emplace_back(cur + 1, e);
        if (e + 1 >= v.size() || !IsPunct(v.at(e + 1), sym.c_str())) break;
        cur = e + 1;
        chain.ops.push_back(cur);
    }
    return chain;
}

// A literal operand is one Text token (or Number with numbersToo), or one such token in a single
// pair of parentheses, as in ('x').
bool IsLiteralOperand(const SView& v, std::pair<long, long> span, bool numbersToo) {
    auto literal = [&](long p) { return v.at(p).kind == EKind::Text || (numbersToo && v.at(p).kind == EKind::Number); };
    if (span.first == span.second) return literal(span.first);
    return span.first + 2 == span.second && IsPunct(v.at(span.first), "(") && literal(span.first + 1);
}

std::string NamePart(const SToken& t) { return t.kind == EKind::Bracket ? t.value : t.raw; }

// A bracketed name is a name even when it spells a keyword.
bool IsNameToken(const SToken& t) { return t.kind == EKind::Bracket || (t.kind == EKind::Word && !IsKeyword(t.raw)); }

// First aggregate: keeps the first value of each group, as Jet's FIRST does.
struct SFirst {
    // An owned copy of the first value, freed in FirstFinal; the aggregate context starts
    // zero-filled, so seen starts at 0.
    sqlite3_value* value;
    int seen;
};

void FirstStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* state = static_cast<SFirst*>(sqlite3_aggregate_context(ctx, sizeof(SFirst)));
    if (!state) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    // Later rows are ignored, so the first row's value is kept even when it is NULL.
    if (state->seen) return;
    state->value = sqlite3_value_dup(argv[0]);
    if (!state->value) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    state->seen = 1;
}

void FirstFinal(sqlite3_context* ctx) {
    // Size 0 allocates nothing, so a group that saw no rows gives NULL.
    auto* state = static_cast<SFirst*>(sqlite3_aggregate_context(ctx, 0));
    if (!state || !state->seen) {
        sqlite3_result_null(ctx);
        return;
    }
    // SQLite copies the result value, so the duplicate is freed at once.
    sqlite3_result_value(ctx, state->value);
    sqlite3_value_free(state->value);
    state->value = nullptr;
}

// Val(text): the number at the start of a text, as Jet's Val reads it
// (leading blanks skipped; a sign, digits and one decimal point; 0 when the
// text does not start with a number; NULL stays NULL). Jersey numbers are
// text: "10" comes after "2" only as a number.
void ValFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // Integers pass through unchanged; real and text values go through the text scan below.
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
        sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
        return;
    }
    const auto* raw = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    std::string_view text = raw ? raw : "";
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    size_t end = 0;
    // Example: "  -12.5abc" keeps "-12.5", giving -12.5; "1.2.3" stops at the second dot, giving
    // 1.2; "abc" takes nothing and gives 0.
    if (end < text.size() && (text[end] == '+' || text[end] == '-')) ++end;
    bool point = false;
    while (end < text.size() && (IsAsciiDigit(text[end]) || (text[end] == '.' && !point))) {
        point = point || text[end] == '.';
        ++end;
    }
    double value = 0;
    // from_chars takes no leading "+", so it is stepped over: "+7" gives 7, and a lone sign parses
    // nothing and leaves 0.
    const size_t start = !text.empty() && text[0] == '+' ? 1 : 0;
    std::from_chars(text.data() + start, text.data() + end, value);
    // Always a real, so "10" gives 10.0.
    sqlite3_result_double(ctx, value);
}

}  // namespace

// Changes are made per token through text, prefix and suffix; blanks and untouched tokens keep
// their raw text, so the statement's layout survives.
std::string TranslateJetSql(const std::string& jet, const JetAttachResolver& attach) {
    const std::vector<SToken> toks = Tokenize(jet);
    const SView v(toks);
    // Replacement text of a token (raw text when not replaced), and what goes before and after it.
    std::vector<std::string> text(toks.size()), prefix(toks.size()), suffix(toks.size());
    std::vector<char> replaced(toks.size(), 0);
    auto replace = [&](size_t ti, std::string with) {
        text[ti] = std::move(with);
        replaced[ti] = 1;
    };

    // Marks operators already handled as part of a chain found earlier, so each chain is
    // translated once.
    std::vector<bool> done(static_cast<size_t>(v.size()), false);
    for (long p = 0; p < v.size(); ++p) {
        const SToken& t = v.at(p);
        const size_t ti = v.sig[static_cast<size_t>(p)];
        switch (t.kind) {
            // Re-quoted in single quotes whatever quote Jet used: "a""b" becomes 'a"b'.
            case EKind::Text:
                replace(ti, SqlText(t.value));
                break;
            // Split at every dot: [T.F] becomes "T"."F", so a name holding a dot cannot pass as
            // one bracketed name.
            case EKind::Bracket: {
                // [T.F] names column F of table T, as [T].[F] does.
                std::string q;
                size_t from = 0;
                for (;;) {
                    size_t dot = t.value.find('.', from);
                    q += SeasonSqlName(t.value.substr(from, dot == std::string::npos ? std::string::npos : dot - from));
                    if (dot == std::string::npos) break;
                    q += '.';
                    from = dot + 1;
                }
                replace(ti, std::move(q));
                break;
            }
            // Only the clause becomes the quoted alias the resolver returns; the ".TABLE" tokens
            // after it are translated on their own.
            case EKind::CrossDb:
                if (!attach) throw CKorvexSqlError("A table of another database cannot be read here.", jet);
                replace(ti, SeasonSqlName(attach(t.value)));
                break;
            case EKind::Word:
                // Left as written when part of a dotted name or followed by "(", as in T.Yes or
                // Yes(...).
                if (IsWord(t, "YES") || IsWord(t, "TRUE") || IsWord(t, "NO") || IsWord(t, "FALSE")) {
                    bool qualified = (p > 0 && IsPunct(v.at(p - 1), ".")) ||
                                     (p + 1 < v.size() && (IsPunct(v.at(p + 1), ".") || IsPunct(v.at(p + 1), "(")));
                    if (!qualified) replace(ti, (IsWord(t, "YES") || IsWord(t, "TRUE")) ? "1" : "0");
                } else if (IsWord(t, "DELETE") && p + 2 < v.size() && IsPunct(v.at(p + 1), "*") &&
                           IsWord(v.at(p + 2), "FROM")) {
                    replace(v.sig[static_cast<size_t>(p + 1)], std::string());
                }
                break;
            case EKind::Punct:
                if (t.raw == "/") {
                    // Jet divides as real numbers; SQLite would drop the fraction of two integers.
                    replace(ti, "* 1.0 /");
                } else if ((t.raw == "&" || t.raw == "+") && !done[static_cast<size_t>(p)]) {
                    const char op = t.raw[0];
                    SChain chain = GatherChain(v, p, op);
                    for (long o : chain.ops) done[static_cast<size_t>(o)] = true;
                    bool join = op == '&';
                    for (const auto& span : chain.operands)
                        if (span.first <= span.second && IsLiteralOperand(v, span, false)) join = true;
                    if (!join) break;
                    // Every operator of the chain becomes "||", not only the one found first.
                    for (long o : chain.ops) replace(v.sig[static_cast<size_t>(o)], "||");
                    if (op == '&') {
                        // "&" reads a missing value as empty text; "||" would give NULL.
                        for (const auto& span : chain.operands) {
                            if (span.first > span.second || IsLiteralOperand(v, span, true)) continue;
                            // Prefixes are appended and suffixes prepended, so a wrap added later
                            // sits inside one added earlier at the same token and the parentheses
                            // stay balanced.
                            prefix[v.sig[static_cast<size_t>(span.first)]] += "COALESCE(";
                            suffix[v.sig[static_cast<size_t>(span.second)]] =
                                ", '')" + suffix[v.sig[static_cast<size_t>(span.second)]];
                        }
                    }
                }
                break;
            default:
                break;
        }
    }
    std::string out;
    out.reserve(jet.size() + jet.size() / 4);
    for (size_t i = 0; i < toks.size(); ++i) {
        out += prefix[i];
        out += replaced[i] ? text[i] : toks[i].raw;
        out += suffix[i];
    }
    return out;
}

// Copies the raw text of all tokens from next up to each replaced name, so everything not replaced
// stays byte for byte.
std::string RewriteJetNames(const std::string& jet, const JetNameRewriter& rewrite) {
    const std::vector<SToken> toks = Tokenize(jet);
    const SView v(toks);
    std::string out;
    out.reserve(jet.size() * 2);
    size_t next = 0;  // first token not yet written
    for (long p = 0; p < v.size(); ++p) {
        const SToken& t = v.at(p);
        if (!IsNameToken(t)) continue;
        if (p > 0) {
            const SToken& before = v.at(p - 1);
            // A name after "." or after a cross-database clause, or the alias after AS, is not
            // offered.
            if (IsPunct(before, ".") || before.kind == EKind::CrossDb || IsWord(before, "AS")) continue;
        }
        long q = p;
        std::string name = NamePart(t);
        // Parts join only when the dot and names touch with no blanks, so "T.F" and "[T].[F]" give
        // "T.F", while in "T . F" only "T" is offered.
        while (q + 2 < v.size() && IsPunct(v.at(q + 1), ".") && IsNameToken(v.at(q + 2)) &&
               v.sig[static_cast<size_t>(q + 1)] == v.sig[static_cast<size_t>(q)] + 1 &&
               v.sig[static_cast<size_t>(q + 2)] == v.sig[static_cast<size_t>(q + 1)] + 1) {
            name += "." + NamePart(v.at(q + 2));
            q += 2;
        }
        // A name followed by "(" is a call and is never offered, dotted or not.
        const bool call = q + 1 < v.size() && IsPunct(v.at(q + 1), "(");
        std::optional<std::string> replacement;
        if (!call) replacement = rewrite(name);
        if (replacement) {
            for (size_t i = next; i < v.sig[static_cast<size_t>(p)]; ++i) out += toks[i].raw;
            out += *replacement;
            // Writing resumes after the last dotted part.
            next = v.sig[static_cast<size_t>(q)] + 1;
        }
        // Skips the joined parts whether or not the name was replaced.
        p = q;
    }
    for (size_t i = next; i < toks.size(); ++i) out += toks[i].raw;
    return out;
}

// Finds the first SELECT, skips DISTINCT, and splits the list at top-level commas until a
// top-level FROM or the end of the text.
std::vector<std::string> JetSelectAliases(const std::string& jet) {
    const std::vector<SToken> toks = Tokenize(jet);
    const SView v(toks);
    std::vector<std::string> names;
    long p = 0;
    while (p < v.size() && !IsWord(v.at(p), "SELECT")) ++p;
    if (p >= v.size()) return names;
    ++p;
    if (p < v.size() && IsWord(v.at(p), "DISTINCT")) ++p;
    int depth = 0;
    long itemStart = p;
    // p runs one past the last token to close the final item; v.at is never called there because
    // end is tested first.
    for (; p <= v.size(); ++p) {
        bool end = p == v.size() || (depth == 0 && IsWord(v.at(p), "FROM"));
        if (end || (depth == 0 && IsPunct(v.at(p), ","))) {
            // One select item: its alias, or the last part of a plain name.
            std::string name, alias;
            bool plain = true;
            int inner = 0;
            // An item is plain when it has only names and dots outside parentheses, and the scan
            // stops at the first alias. "T.F" gives "F", "Count(*) AS N" gives "N", "a + b" gives
            // nothing.
            for (long q = itemStart; q < p && alias.empty(); ++q) {
                const SToken& t = v.at(q);
                if (IsPunct(t, "(")) ++inner;
                if (IsPunct(t, ")")) --inner;
                if (inner > 0 || IsPunct(t, ")")) {
                    plain = false;
                } else if (IsWord(t, "AS") && q + 1 < p)
                    alias = NamePart(v.at(q + 1));
                else if (IsNameToken(t))
                    name = NamePart(t);
                else if (!IsPunct(t, "."))
                    plain = false;
            }
            if (!alias.empty())
                names.push_back(alias);
            else if (plain && !name.empty())
                names.push_back(name);
            if (end) break;
            itemStart = p + 1;
            continue;
        }
        // Depth keeps commas and FROM inside calls or subqueries from splitting items.
        if (IsPunct(v.at(p), "(")) ++depth;
        if (IsPunct(v.at(p), ")")) --depth;
    }
    return names;
}

std::string QuoteJetText(const std::string& text) { return SqlText(text); }

std::string QuoteJetName(const std::string& name) { return Quoted(name, '[', ']'); }

// Example: my"t becomes "my""t".
std::string SeasonSqlName(const std::string& name) { return Quoted(name, '"', '"'); }

// Only ASCII letters, digits and "_" pass, so "Box 1" needs brackets.
bool IsPlainJetName(const std::string& name) {
    if (name.empty() || IsAsciiDigit(name[0])) return false;
    for (char c : name)
        if (!IsAsciiAlnum(c) && c != '_') return false;
    return true;
}

// The "]" doubling and the blank after ";" are what Tokenize reads back into the path; a plain
// table name is written bare, any other bracketed.
std::string JetCrossDatabaseName(const std::string& path, const std::string& table) {
    std::string clause = "[; database=";
    for (char c : path) {
        if (c == ']') clause += ']';
        clause += c;
    }
    return clause + "]." + (IsPlainJetName(table) ? table : QuoteJetName(table));
}

// FIRST is registered as an aggregate (step and final), VAL as a deterministic scalar; either
// failure throws with SQLite's error text.
void RegisterJetFunctions(sqlite3* db) {
    int rc = sqlite3_create_function_v2(db, "FIRST", 1, SQLITE_UTF8, nullptr, nullptr, FirstStep, FirstFinal, nullptr);
    if (rc != SQLITE_OK) throw CKorvexSqlError(std::string("Cannot add FIRST: ") + sqlite3_errstr(rc), "", rc);
    rc = sqlite3_create_function_v2(db, "VAL", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, ValFunction, nullptr,
                                    nullptr, nullptr);
    if (rc != SQLITE_OK) throw CKorvexSqlError(std::string("Cannot add VAL: ") + sqlite3_errstr(rc), "", rc);
}
