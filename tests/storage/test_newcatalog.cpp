#include <gtest/gtest.h>

#include "storage/catalog.h"
#include "storage/fileio.h"
#include "support/catalogkit.h"
#include "support/testkit.h"

namespace {

class NewCatalog : public ZelTest {};

}  // namespace

// A catalog without entries has a data file of slot 0's 54 bytes only, whatever its
// record length; it opens, and is not taken for an older format.
TEST_F(NewCatalog, OpensWithOnlyTheHeaderWrittenWhateverItsRecordLength) {
    int refused = 0;
    gShowWrongCatalog = [&] { ++refused; };
    for (int length : {10, 37, 38, 200}) {
        const std::string name = "N" + std::to_string(length);
        MakeTestCatalog(dir.path(), name, {{"Title", length}}, {});
        int f = OpenCatalog(dir.path(), name);
        EXPECT_GT(f, 0) << length;
        EXPECT_EQ(gHeader.FieldLength[0], length);
        if (f > 0) CloseFile(f);
    }
    EXPECT_EQ(refused, 0);
    gShowWrongCatalog = nullptr;
}
