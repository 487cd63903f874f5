// Numeric expression compiler: rewrites the expression text until a single number remains.
#include "dbase/exprcompile.h"

#include <charconv>
#include <cmath>

#include "storage/support.h"

namespace {

// Parentheses nested deeper than this, or more rewriting steps than this in one level,
// end the compilation with 134.
constexpr int kMaxDepth = 64;
constexpr int kMaxSteps = 100000;
// Each rewriting step copies the text; the characters copied in one compilation, nested
// parts included, may not exceed this (134 beyond), so that a long text of operators
// cannot keep the compiler busy for minutes.
constexpr int64_t kMaxWork = int64_t{1} << 24;

// Counts a step over a text of n characters; false once the budget is spent.
bool Spend(int64_t& work, size_t n) {
    work += static_cast<int64_t>(n) + 1;
    return work <= kMaxWork;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsPlainNumber(const Text& t) {
    if (t.empty()) return false;
    Text nt = NumberText(TextValue(t));
    return t == nt || (t[0] == '+' && t.compare(1, Text::npos, nt) == 0);
}

// The left operand of the operator at op: sets start (first index of the operand).
size_t LeftOperandStart(const Text& s, size_t op) {
    bool exponentAllowed = true, signPassed = false;
    for (size_t i = op; i-- > 0;) {
        char c = s[i];
        if (IsDigit(c) || c == '.') continue;
        if (c == 'D' || c == 'E') {
            if (!exponentAllowed) return i + 1;
            exponentAllowed = false;
            signPassed = false;
            continue;
        }
        if (c == '+' || c == '-') {
            if (signPassed) return i + 1;
            if (i == 0) return 0;
            char p = s[i - 1];
            if (IsDigit(p) || p == '.') return i + 1;
            signPassed = true;
            continue;
        }
        return i + 1;
    }
    return 0;
}

// The right operand starting at from: its value, and the index where the suffix begins.
size_t RightOperandEnd(const Text& s, size_t from, double& value) {
    Text rest = s.substr(from);
    value = TextValue(rest);
    if (rest == NumberText(value)) return s.size();
    bool point = false, exponent = false;
    size_t j = 0;
    for (; j < rest.size(); ++j) {
        char c = rest[j];
        if (j == 0 && ((c == '+' && value > 0) || (c == '-' && value < 0))) continue;
        if (IsDigit(c)) continue;
        if (c == '.' && !point) { point = true; continue; }
        if ((c == 'D' || c == 'E') && !exponent) { exponent = true; continue; }
        if ((c == '+' || c == '-') && j > 0 && (rest[j - 1] == 'D' || rest[j - 1] == 'E')) continue;
        break;
    }
    return from + j;
}

// Replaces s[start, end) by the number text of result; answers whether s is now just that.
bool Rewrite(Text& s, size_t start, size_t end, double result) {
    Text nt = NumberText(result);
    s = s.substr(0, start) + nt + s.substr(end);
    return s == nt;
}

int16_t Compile(Text s, int depth, int64_t& work, double& out);

int16_t ReduceParentheses(Text& s, int depth, int64_t& work) {
    size_t from = 0;
    for (;;) {
        size_t open = s.find('(', from);
        if (open == Text::npos) return 0;
        int level = 0;
        size_t close = Text::npos;
        for (size_t i = open + 1; i < s.size(); ++i) {
            if (s[i] == '(') ++level;
            else if (s[i] == ')') {
                if (level == 0) { close = i; break; }
                --level;
            }
        }
        if (close == Text::npos) return 5;
        if (!Spend(work, s.size())) return 134;
        Text inner = s.substr(open + 1, close - open - 1);
        double v = 0;
        if (IsPlainNumber(inner)) {
            v = TextValue(inner);
        } else {
            int16_t rc = Compile(inner, depth + 1, work, v);
            if (rc != 0) return rc;
        }
        s = s.substr(0, open) + NumberText(v) + s.substr(close + 1);
        from = open + 1;
    }
}

// One multiplicative step. Answers 0 and sets done when the text is a single number now,
// or when no operator is left (more = false); else a failure code.
int16_t MultiplicativeStep(Text& s, bool& more, bool& done) {
    size_t last = s.size() - 1;
    size_t best = Text::npos, opLen = 1;
    auto consider = [&](size_t pos, size_t len) {
        if (pos == Text::npos || pos + len - 1 >= last) return;  // nothing after it
        if (pos < best) { best = pos; opLen = len; }
    };
    consider(s.find('*'), 1);
    consider(s.find('/'), 1);
    consider(s.find('\\'), 1);
    consider(s.find("MOD"), 3);
    more = best != Text::npos;
    if (!more) return 0;
    if (best == 0) return 142;
    char op = s[best];
    size_t start = LeftOperandStart(s, best);
    double left = TextValue(s.substr(start, best - start));
    double right = 0;
    size_t end = RightOperandEnd(s, best + opLen, right);
    double result = 0;
    if (op == '*') {
        result = left * right;
    } else if (op == '/') {
        if (right == 0) return 11;
        result = left / right;
    } else {
        int32_t l = 0, r = 0;
        if (!WholeValue(left, l) || !WholeValue(right, r)) return 6;
        if (r == 0) return 11;
        int64_t q = op == '\\' ? static_cast<int64_t>(l) / r : static_cast<int64_t>(l) % r;
        result = static_cast<double>(q);
    }
    if (!std::isfinite(result)) return 134;
    done = Rewrite(s, start, end, result);
    return 0;
}

int16_t AdditiveStep(Text& s, bool& more, bool& done) {
    size_t plus = Text::npos, minus = Text::npos;
    for (size_t i = 1; i < s.size() && plus == Text::npos; ++i)
        if (s[i] == '+' && s[i - 1] != 'D' && s[i - 1] != 'E') plus = i;
    for (size_t i = 0; i < s.size() && minus == Text::npos; ++i) {
        if (s[i] != '-') continue;
        if (i == 0) {
            if (NumberText(TextValue(s)).size() == s.size()) {
                more = false;
                return 0;
            }
            continue;
        }
        if (IsDigit(s[i - 1])) minus = i;
    }
    size_t op = std::min(plus, minus);
    more = op != Text::npos && op != s.size() - 1;
    if (!more) return 0;
    size_t start = LeftOperandStart(s, op);
    double left = TextValue(s.substr(start, op - start));
    double right = 0;
    size_t end = RightOperandEnd(s, op + 1, right);
    double result = s[op] == '+' ? left + right : left - right;
    if (!std::isfinite(result)) return 134;
    done = Rewrite(s, start, end, result);
    return 0;
}

int16_t Compile(Text s, int depth, int64_t& work, double& out) {
    if (depth > kMaxDepth) return 134;
    Text t;
    for (char c : s)
        if (c != ' ') t += c;
    s = std::move(t);
    int16_t rc = ReduceParentheses(s, depth, work);
    if (rc != 0) return rc;
    if (!IsPlainNumber(s) && !s.empty()) {
        bool done = false, more = true;
        int steps = 0;
        while (!done && more) {
            if (++steps > kMaxSteps || !Spend(work, s.size())) return 134;
            if ((rc = MultiplicativeStep(s, more, done)) != 0) return rc;
        }
        more = !done;
        while (!done && more) {
            if (++steps > kMaxSteps || !Spend(work, s.size())) return 134;
            if ((rc = AdditiveStep(s, more, done)) != 0) return rc;
        }
    }
    // The remaining text must be the number text of its value (an exponent may be written
    // with D), so that a text holding no number at all does not pass as 0.
    double v = TextValue(s);
    for (char& c : s)
        if (c == 'D') c = 'E';
    if (!std::isfinite(v) || NumberText(v) != s) return 134;
    out = v;
    return 0;
}

}  // namespace

Text NumberText(double value) {
    if (value == 0) return "0";
    // As "%.15G" prints it in the C locale, whatever locale the program runs under.
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    Text t(buf, r.ptr);
    for (char& c : t)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (t.compare(0, 2, "0.") == 0) t.erase(0, 1);
    else if (t.compare(0, 3, "-0.") == 0) t.erase(1, 1);
    return t;
}

bool WholeValue(double value, int32_t& out) {
    double r = std::nearbyint(value);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return false;
    out = static_cast<int32_t>(r);
    return true;
}

int16_t ExprCompile(const Text& expression, double& value) {
    int64_t work = 0;
    return Compile(expression, 0, work, value);
}
