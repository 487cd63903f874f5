// Compiles arbitrary text as a numeric expression.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "dbase/exprcompile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Text text(reinterpret_cast<const char*>(data), size);
    double v = 0;
    if (ExprCompile(text, v) == 0 && !std::isfinite(v)) std::abort();
    return 0;
}
