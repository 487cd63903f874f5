/*
 * Checks the text builders behind the About facts (system version, processor name and memory size)
 * and the parsers that take one value out of cpuinfo- and meminfo-style text.
 */
#include <gtest/gtest.h>

#include "mainwindow/sysfacts.h"

TEST(AboutFacts, VersionIsNameMajorAndMinor) {
    // Only major and minor are kept, and a missing part becomes 0: "4" gives v4.0 and "" gives
    // v0.0.
    EXPECT_EQ(VersionText("Linux", "6.1.0-18-amd64"), "Linux v6.1");
    EXPECT_EQ(VersionText("Linux", "5.15"), "Linux v5.15");
    EXPECT_EQ(VersionText("Linux", "4"), "Linux v4.0");
    EXPECT_EQ(VersionText("Linux", ""), "Linux v0.0");
}

TEST(AboutFacts, ProcessorNamesTheOldTypesAndOtherwiseTheModel) {
    // i386, i486 and i586 map to fixed names. Other types show the model, and an empty model falls
    // back to the machine name, as aarch64 shows.
    EXPECT_EQ(ProcessorText(ProcessorType("i386"), "x", "i386"), "80386");
    EXPECT_EQ(ProcessorText(ProcessorType("i486"), "x", "i486"), "80486");
    EXPECT_EQ(ProcessorText(ProcessorType("i586"), "x", "i586"), "Pentium");
    EXPECT_EQ(ProcessorText(ProcessorType("x86_64"), "Example CPU 3000", "x86_64"), "Example CPU 3000");
    EXPECT_EQ(ProcessorText(ProcessorType("aarch64"), "", "aarch64"), "aarch64");
}

TEST(AboutFacts, MemoryIsKilobytesWithThousandsSeparators) {
    // Bytes are divided by 1024 and truncated, so 1023 gives 0K. 16777216 / 1024 = 16384 is
    // grouped as 16,384K.
    EXPECT_EQ(MemoryText(0), "0K");
    EXPECT_EQ(MemoryText(1023), "0K");
    EXPECT_EQ(MemoryText(999 * 1024), "999K");
    EXPECT_EQ(MemoryText(1000 * 1024), "1,000K");
    EXPECT_EQ(MemoryText(16777216), "16,384K");
    EXPECT_EQ(MemoryText(25269411840ULL), "24,677,160K");
}

TEST(AboutFacts, SystemFilesAreReadForTheirOneValue) {
    // Only the first "model name" counts, with trailing blanks trimmed, and a missing key gives
    // "". MemTotal's kB value is multiplied by 1024, and a non-numeric or missing value gives 0.
    EXPECT_EQ(CpuModelFromCpuInfo("processor\t: 0\nvendor_id\t: Example\nmodel name\t: Example CPU 3000  \n"
                                  "model name\t: Second\n"),
              "Example CPU 3000");
    EXPECT_EQ(CpuModelFromCpuInfo("processor : 0\n"), "");
    EXPECT_EQ(MemTotalFromMemInfo("MemFree: 5 kB\nMemTotal:       16384 kB\n"), 16384u * 1024u);
    EXPECT_EQ(MemTotalFromMemInfo("MemTotal: lots\n"), 0u);
    EXPECT_EQ(MemTotalFromMemInfo(""), 0u);
}
