// The number text, the expression compiler, the evaluator's operations, date styles and
// the Julian day conversions.
#include <chrono>
#include <ctime>
#include <utility>

#include "dbase/exprcompile.h"
#include "dbase/expreval.h"
#include "dbftest.h"

// Every dBase and expression case of this program runs under a decimal comma.
const ::testing::Environment* const kDecimalComma = ::testing::AddGlobalTestEnvironment(new DecimalCommaNumbers);

namespace {

// A call: operation code, 254, the arguments separated by 253, 255.
Text Call(int code, const std::vector<Text>& args) {
    // A call is coded as the operation byte, 0xFE, the arguments separated by 0xFD, and a closing
    // 0xFF. Call(42, {"A7", "19960315"}) gives 1 + 1 + 2 + 1 + 8 + 1 = 14 bytes.
    Text t(1, static_cast<char>(code));
    t += '\xFE';
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) t += '\xFD';
        t += args[i];
    }
    t += '\xFF';
    return t;
}

// A field reference is operation byte 0, 0xFE, the field number as a byte, and 'x', with no
// closing 0xFF.
Text FieldRef(int n) { return Text("\0\xFE", 2) + static_cast<char>(n) + 'x'; }

// A whole macro around an expression.
Text Macro(const Text& expression, int count, int handle = 1) {
    // The two length bytes count the 5 header bytes plus the body. For the 14-byte call above the
    // body is 16 bytes, so the length is 21, written low byte first. Then follow 'C', the file
    // handle and the number of calls.
    Text body = "\xFE" + expression + "\xFF";
    size_t len = 5 + body.size();
    Text m;
    m += static_cast<char>(len & 0xFF);
    m += static_cast<char>(len >> 8);
    m += 'C';
    m += static_cast<char>(handle);
    m += static_cast<char>(count);
    return m + body;
}

class ExprTest : public DbfTest {
protected:
    // The default record is the deletion byte, a NAME of 10 characters and a BORN date, read as
    // record number 7.
    int16_t Eval(const Text& macro, Text& result, const Text& record = " Smith     19960315", int32_t recNo = 7) {
        int16_t st = 0;
        ExprEvaluate(st, macro, recNo, record, result);
        return st;
    }
    Text EvalOk(const Text& macro, const Text& record = " Smith     19960315") {
        // The result is given a text beforehand so that a call that never writes it shows up.
        Text r = "<none>";
        int16_t st = Eval(macro, r, record);
        EXPECT_EQ(st, 0);
        return r;
    }
};

// NumberText drops a leading zero and trailing zeros and writes -0 as "0". It keeps 15 significant
// digits, e.g. 2/3 gives ".666666666666667". From 1E+15 up and for small values it writes an
// exponent of at least two digits.
TEST(NumberTextTest, FormsOfNumbers) {
    struct Case {
        double v;
        const char* text;
    } cases[] = {{0, "0"},          {-0.0, "0"},   {12, "12"},           {-3, "-3"},
                 {0.5, ".5"},       {-0.25, "-.25"}, {1.5, "1.5"},       {1e15, "1E+15"},
                 {1.5e-5, "1.5E-05"}, {0.0001, ".0001"}, {123456789012345.0, "123456789012345"},
                 {1.0 / 3, ".333333333333333"}, {2.0 / 3, ".666666666666667"}, {-1.25e20, "-1.25E+20"},
                 {100, "100"},      {1e-300, "1E-300"}};
    for (const Case& c : cases) EXPECT_EQ(NumberText(c.v), c.text) << c.v;
}

TEST(ExprCompileTest, ValuesAndFailures) {
    struct Case {
        const char* text;
        int16_t status;
        double value;
    } cases[] = {
        {"2+3*4", 0, 14},         {"(2+3)*4", 0, 20},        {"2*(3+(4-1))/3", 0, 4},   {"7\\2", 0, 3},
        {"-7\\2", 0, -3},         {"7.5\\2", 0, 4},          {"7 MOD 3", 0, 1},         {"-7 MOD 3", 0, -1},
        {"1.5E+2*2", 0, 300},     {"2D-1+1", 0, 1.2},        {"5--3", 0, 8},            {"5*-2", 0, -10},
        {"1/3*3", 0, .999999999999999}, {".5", 0, 0.5},      {"2*(3+4.5)/1E2", 0, 0.15}, {"10-2-3", 0, 5},
        {"2-3*4", 0, -10},        {"(-5)", 0, -5},           {" 1 + 2 ", 0, 3},         {"1E-5*2", 0, 2e-5},
        {"+5", 134, 0},           {"0.5", 134, 0},           {"007", 134, 0},           {"5/0", 11, 0},
        {"5\\0.4", 11, 0},        {"5 MOD 0", 11, 0},        {"*5", 142, 0},            {"2*(3+4", 5, 0},
        {"5+", 134, 0},           {"a", 134, 0},             {"", 134, 0},              {"()", 134, 0},
        {"1+a", 134, 0},          {"3E9\\2", 6, 0},          {"1E200*1E200", 134, 0},   {"5*", 134, 0},
        {"2 3", 0, 23},           {"1D+15", 0, 1e15},        {"1.5E+20", 0, 1.5e20},    {"1e+15", 134, 0},
    };
    for (const Case& c : cases) {
        double v = -999;
        int16_t st = ExprCompile(c.text, v);
        EXPECT_EQ(st, c.status) << c.text;
        if (st == 0) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
}

TEST(ExprCompileTest, NestingAndLengthAreBounded) {
    double v = 0;
    // Fifty levels of brackets compile, while 5000 are refused with 134.
    EXPECT_EQ(ExprCompile(std::string(50, '(') + "1+1" + std::string(50, ')'), v), 0);
    EXPECT_EQ(v, 2);
    EXPECT_EQ(ExprCompile(std::string(5000, '(') + "1" + std::string(5000, ')'), v), 134);
    std::string many = "1";
    for (int i = 0; i < 3000; ++i) many += "+1";
    EXPECT_EQ(ExprCompile(many, v), 0);
    EXPECT_EQ(v, 3001);
    // Ten thousand terms need more rewriting than a compilation may do.
    std::string tooMany = "1";
    for (int i = 0; i < 10000; ++i) tooMany += "+1";
    EXPECT_EQ(ExprCompile(tooMany, v), 134);
}

// Each day from 1583-01-01, which is Julian day 2299239, to 9999-12-31 must give the next Julian
// day number and convert back to the same date.
TEST(JulianTest, CalendarOfJulianIsTheSameDayForEveryDay) {
    using namespace std::chrono;
    sys_days day = sys_days(year(1583) / January / 1);
    sys_days last = sys_days(year(9999) / December / 31);
    int32_t expected = 2299239;
    int failures = 0;
    // The loop stops after five failures so that one wrong rule does not print millions of lines.
    for (; day <= last && failures < 5; day += days(1), ++expected) {
        year_month_day ymd(day);
        int y = int(ymd.year()), m = int(unsigned(ymd.month())), d = int(unsigned(ymd.day()));
        int32_t j = JulianDayOf(y, m, d);
        int cy, cm, cd;
        CalendarOf(j, cy, cm, cd);
        if (j != expected || cy != y || cm != m || cd != d) {
            ADD_FAILURE() << y << "-" << m << "-" << d << " gives " << j << " and back " << cy << "-" << cm << "-" << cd;
            ++failures;
        }
    }
    // 9999-12-31 must end at Julian day 5373484.
    EXPECT_EQ(expected - 1, 5373484);
}

TEST_F(ExprTest, ImportMacroInEveryDateStyle) {
    struct Case {
        const char* style;
        const char* text;
    } cases[] = {
        {"A0", "19960315"},   {"A1", "03 15, 1996"},  {"A2", "Friday 03 15, 1996"}, {"A3", "Friday 03 15"},
        {"A4", "03 15"},      {"A5", "15 03, 1996"},  {"A6", "03 1996"},            {"A7", "03/15/96"},
        {"A8", "03 15, 1996"}, {"A9", "96/03/15"},    {"A10", "03-15-1996"},        {"A11", "96.03.15"},
        {"A12", "15/03/96"},  {"A13", "15.03.96"},    {"A14", "15-03-96"},          {"A15", "March 15, 1996"},
        {"a11", "96 03 15"},  {"a13", "15 03 96"},    {"a7", "03/15/96"},
    };
    // Operation 42 formats a YYYYMMDD date in the given style. The lower-case styles a11 and a13
    // write blanks where A11 and A13 write dots.
    for (const Case& c : cases) {
        Text macro = Macro(Call(42, {c.style, "19960315"}), 1);
        EXPECT_EQ(EvalOk(macro), c.text) << c.style;
    }
    // The import's own macro for A7 is 21 bytes long.
    EXPECT_EQ(Macro(Call(42, {"A7", "19960315"}), 1).size(), 21u);
}

TEST_F(ExprTest, DateSeparatorAndDayFirstSystems) {
    DbfEngineReset();
    gShortDateFormat = "dd.MM.yyyy";
    Text r;
    // With a day-first short format, the date's separator becomes '.' but A7 keeps the month
    // first: "03.15.96".
    EXPECT_EQ(Eval(Macro(Call(42, {"A7", "19960315"}), 1), r), 0);
    EXPECT_EQ(r, "03.15.96");
    EXPECT_EQ(Eval(Macro(Call(42, {"", "19590704"}), 1), r), 0);  // the engine's style, A7
    EXPECT_EQ(r, "07.04.59");
}

TEST_F(ExprTest, MalformedMacros) {
    Text good = Macro(Call(42, {"A7", "19960315"}), 1);
    // Rewrites the two length bytes to the macro's real size, so a case fails on its content
    // rather than its length.
    auto lengthFixed = [](Text m) {
        m[0] = static_cast<char>(m.size() & 0xFF);
        m[1] = static_cast<char>(m.size() >> 8);
        return m;
    };
    struct Case {
        const char* what;
        Text macro;
        int16_t status;
    } cases[] = {
        {"length one too high", Text(1, static_cast<char>(good.size() + 1)) + good.substr(1), 139},
        {"empty", "", 5},
        {"only the length", lengthFixed(Text("\0\0", 2)), 5},
        {"date of 7 characters", Macro(Call(42, {"A7", "1996031"}), 1), 110},
        {"month 13", Macro(Call(42, {"A7", "19961315"}), 1), 146},
        {"30 February", Macro(Call(42, {"A7", "19960230"}), 1), 146},
        {"29 February 1900", Macro(Call(42, {"A7", "19000229"}), 1), 146},
        {"29 February 2100", Macro(Call(42, {"A7", "21000229"}), 1), 146},
        {"date with a letter", Macro(Call(42, {"A7", "1996O315"}), 1), 146},
        {"date with blanks inside", Macro(Call(42, {"A7", "1996 315"}), 1), 146},
        {"style A16", Macro(Call(42, {"A16", "19960315"}), 1), 149},
        {"unknown operation", Macro(Call(43, {"x"}), 1), 138},
        {"operation 0", Macro(Text("\0\xFE" "a\xFF", 4), 1), 106},
        {"count beyond the calls", Macro(Call(33, {"x"}), 3), 138},
        {"no closing byte", lengthFixed(Text("..C\x01\x01\xFE\x21\xFE" "abc", 11)), 5},
        {"field of no open file", Macro(FieldRef(1), 1, 9), 106},
        {"field reference cut short", lengthFixed(Text("..C\x01\x01\xFE\0\xFE", 8)), 106},
        {"handle beyond the table", Macro(FieldRef(1), 1, 200), 106},
        {"compiler failure", Macro(Call(44, {"2*(3"}), 1), 134},
        {"comparison with an empty text", Macro(Call(8, {"", "x"}), 1), 134},
        {"fixed width 0", Macro(Call(45, {"1", "0", "2"}), 1), 134},
        {"julian out of range", Macro(Call(11, {"15821231"}), 1), 157},
        {"calendar below range", Macro(Call(10, {"2299238"}), 1), 156},
        {"calendar beyond 32 bits", Macro(Call(10, {"1E12"}), 1), 138},
        {"julian of a year beyond 32 bits", Macro(Call(11, {"2E7"}), 1), 138},
        {"huge fill", Macro(Call(18, {"1E9", "*"}), 1), 138},
        {"huge repeat", Macro(Call(23, {"ab", "70000"}), 1), 138},
        {"negative width", Macro(Call(15, {"ab", "-1", "*"}), 1), 138},
        {"start below 1", Macro(Call(12, {"abc", "0", "1"}), 1), 138},
        {"code of an empty text", Macro(Call(38, {""}), 1), 138},
        {"character 256", Macro(Call(39, {"256"}), 1), 138},
        {"growing body", Macro([] { Text t; for (int i = 0; i < 17; ++i) t += Call(23, {"x", "65535"}); return t; }(), 17), 138},
    };
    // Whatever the failure, the result must keep the text it had before the call.
    for (const Case& c : cases) {
        Text r = "kept";
        int16_t st = Eval(c.macro, r);
        EXPECT_EQ(st, c.status) << c.what;
        if (st != 0) {
            EXPECT_EQ(r, "kept") << c.what;
        }
    }
}

TEST_F(ExprTest, Operations) {
    // A file whose record the field references read: NAME C10, BORN D8.
    std::string path = dir / "E.DBF";
    WriteFileBytes(path, DbfBytes({{"NAME", 'C', 10}, {"BORN", 'D', 8}}, {" Smith     19960315"}));
    // The file must get handle 1, since the macros' field references use handle 1 to find its
    // field layout.
    int16_t h = 0, st = -1, type = 3;
    DbfOpen(h, st, path, type, 4);
    ASSERT_EQ(st, 0);
    ASSERT_EQ(h, 1);
    struct Case {
        Text expression;
        int count;
        const char* result;
    } cases[] = {
        {Call(1, {"T", "T"}), 1, "T"},          {Call(1, {"T", "F"}), 1, "F"},         {Call(2, {"F", "T"}), 1, "T"},
        {Call(9, {"T"}), 1, "F"},               {Call(5, {"10", "9"}), 1, "T"},        {Call(5, {"-10", "9"}), 1, "F"},
        {Call(8, {"abc", "ABC"}), 1, "F"},      {Call(3, {"a", "b"}), 1, "T"},         {Call(4, {"2", "2"}), 1, "T"},
        {Call(6, {"1.5", "12"}), 1, "T"},       {Call(7, {"b", "a"}), 1, "F"},
        {Call(10, {"2299239"}), 1, "15830101"}, {Call(11, {"99991231"}), 1, "5373484"},
        {Call(11, {"19960315"}), 1, "2450158"},
        {Call(12, {"abcdef", "2", "3"}), 1, "bcd"}, {Call(12, {"abcdef", "3", "0"}), 1, "cdef"},
        {Call(12, {"abc", "9", "2"}), 1, ""},
        {Call(13, {"0cd", "cd"}), 1, "2"},      {Call(13, {"3", "abcabc", "b"}), 1, "5"},
        {Call(14, {"o'neil smith"}), 1, "O'neil Smith"}, {Call(14, {"HELLO-WORLD 3rd"}), 1, "Hello-World 3Rd"},
        {Call(15, {"7", "3", "0"}), 1, "007"},  {Call(15, {"abcd", "2", "*"}), 1, "abcd"},
        {Call(16, {"ab", "4", "42"}), 1, "ab**"}, {Call(16, {"abcdef", "3", "x"}), 1, "abc"},
        {Call(17, {"c", "abc"}), 1, "3"},       {Call(17, {"z", "abc"}), 1, "0"},
        {Call(18, {"3", "-"}), 1, "---"},       {Call(19, {"abcdef", "2"}), 1, "ab"},  {Call(20, {"abcdef", "2"}), 1, "ef"},
        {Call(21, {"3", "12"}), 1, "12"},       {Call(22, {"3", "12"}), 1, "3"},       {Call(23, {"xy", "3"}), 1, "xxx"},
        {Call(24, {""}), 1, " Smith     19960315"}, {Call(25, {""}), 1, "7"},          {Call(26, {""}), 1, "F"},
        {Call(27, {"  a b  "}), 1, "a b"},      {Call(29, {"3"}), 1, "   "},           {Call(30, {" a "}), 1, " a"},
        {Call(31, {" a "}), 1, "a "},           {Call(32, {"AbC\xC9"}), 1, "abc\xE9"}, {Call(33, {"abc\xE9"}), 1, "ABC\xC9"},
        {Call(34, {"abcd"}), 1, "4"},           {Call(35, {"0012.50"}), 1, "12.5"},    {Call(37, {"-0.5"}), 1, ".5"},
        {Call(38, {"A"}), 1, "65"},             {Call(39, {"66"}), 1, "B"},            {Call(40, {"-7.9"}), 1, "-7"},
        {Call(44, {"2*(3+4.5)/1E2"}), 1, ".15"},
        {Call(45, {"12345.678", "6", "2"}), 1, "******"}, {Call(45, {"12.5", "8", "2"}), 1, "   12.50"},
        {Call(45, {"0.5", "5", "2"}), 1, "  .50"}, {Call(45, {"12.5", "6", "0"}), 1, "  12.5"},
        // Nested calls and field references.
        {Call(33, {Call(27, {FieldRef(1)})}), 3, "SMITH"},
        {Call(42, {"A15", FieldRef(2)}), 2, "March 15, 1996"},
        {Call(5, {Call(34, {FieldRef(1)}), "9"}), 3, "T"},
        {"<" + FieldRef(1) + ">", 1, "<Smith     >"},
    };
    for (const Case& c : cases) {
        // A failing case is reported with its operation byte.
        EXPECT_EQ(EvalOk(Macro(c.expression, c.count)), c.result) << static_cast<int>(c.expression[0]);
    }
    // A field text that looks like a reference is not expanded again.
    Text looping = Text(" ", 1) + FieldRef(1) + "      " + "19960315";
    Text r;
    EXPECT_EQ(Eval(Macro(FieldRef(1), 1), r, looping), 0);
    EXPECT_EQ(r, FieldRef(1) + "      ");
    // Arguments a call does not give keep the values of the call before.
    EXPECT_EQ(EvalOk(Macro(Call(12, {Call(12, {"abcdef", "2", "3"})}), 2)), "cd");
    DbfClose(h, st, 0);
}

TEST_F(ExprTest, TodayAndNow) {
    Text r;
    // Operation 41 gives a 10-character MM-DD-YYYY date.
    EXPECT_EQ(Eval(Macro(Call(41, {""}), 1), r), 0);
    ASSERT_EQ(r.size(), 10u);
    EXPECT_EQ(r[2], '-');
    EXPECT_EQ(r[5], '-');
    // Operation 28 gives an 8-character time with ':' after the hours.
    EXPECT_EQ(Eval(Macro(Call(28, {""}), 1), r), 0);
    ASSERT_EQ(r.size(), 8u);
    EXPECT_EQ(r[2], ':');
    // An empty date given to style A0 is taken as today, written as 8 digits.
    EXPECT_EQ(Eval(Macro(Call(42, {"A0", ""}), 1), r), 0);
    EXPECT_EQ(r.size(), 8u);

    // Today's date as the clock gives it here, taken before and after the calls so that a
    // run across midnight still passes.
    auto today = [](const char* pattern) {
        const std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        char b[16];
        std::strftime(b, sizeof b, pattern, &tm);
        return Text(b);
    };
    // Each call is paired with the strftime pattern whose text it must match.
    for (const auto& [call, pattern] : {std::pair{Call(41, {""}), "%m-%d-%Y"}, std::pair{Call(42, {"A0", ""}), "%Y%m%d"}}) {
        const Text before = today(pattern);
        EXPECT_EQ(Eval(Macro(call, 1), r), 0);
        const Text after = today(pattern);
        EXPECT_TRUE(r == before || r == after) << r << " is not " << before;
    }
}

}  // namespace
