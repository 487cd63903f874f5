// Evaluates arbitrary macros against the record of a small open file. The first byte
// chooses between the bytes as a whole macro and the bytes as the body of a macro whose
// length, handle and operation count are filled in.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "dbase/dbfengine.h"
#include "dbase/expreval.h"

namespace {

int16_t OpenSmallFile() {
    DbfEngineReset();
    gShortDateFormat = "MM/dd/yy";
    std::string path = "/tmp/zel-fuzz-eval-" + std::to_string(::getpid()) + ".DBF";
    int16_t h = 0, st = 0;
    DbfFieldTable t = {{"2"}, {"", "0", "10", "C", "NAME"}, {"", "0", "8", "D", "BORN"}};
    DbfCreate(path, h, t, 6, st);
    int16_t fc = 2;
    int32_t n = 0;
    std::vector<Text> values{"", "Smith", "03/15/96"};
    DbfAddRecord(h, st, fc, values, n);
    ::unlink(path.c_str());
    return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int16_t handle = OpenSmallFile();
    static const Text record = " Smith     19960315";
    if (size < 1) return 0;
    Text macro;
    if (data[0] & 1) {
        macro.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    } else {
        Text body(reinterpret_cast<const char*>(data + 1), size - 1);
        size_t len = 5 + body.size();
        macro += static_cast<char>(len & 0xFF);
        macro += static_cast<char>((len >> 8) & 0xFF);
        macro += 'C';
        macro += static_cast<char>(handle);
        macro += static_cast<char>(data[0] >> 1);
        macro += body;
    }
    int16_t st = 0;
    Text result;
    ExprEvaluate(st, macro, 1, record, result);
    return 0;
}
