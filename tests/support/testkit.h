// Helpers shared by the tests: a scratch directory, file bytes, and a fixture that
// starts every case from fresh program-wide state with a scripted message seam.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/scripted_messages.h"
#include "storage/globals.h"

// A fresh directory under the system's temp folder, removed with its contents.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
// A stable digest of a file's bytes ("" for a missing file), to show a file unchanged.
std::string FileDigest(const std::string& path);
// Path of a file under tests/fixtures.
std::string FixturePath(const std::string& name);

// The Windows-1252 capital of a byte, written out here apart from the program's own fold
// table, for tests that work out a key order themselves.
unsigned char ModelCapital1252(unsigned char c);
// Every byte of s by ModelCapital1252.
std::string ModelFold1252(const std::string& s);

// Resets the program-wide state, points the program and catalog directories at a
// scratch directory, and records messages.
class ZelTest : public ::testing::Test {
protected:
    ZelTest();
    ~ZelTest() override;
    TempDir dir;
    ScriptedMessages msgs;
};

// Runs a whole test program with a decimal comma in the C library's numeric locale, as a
// user's desktop may set it, so that a number text that follows the locale fails a case.
// Fails the program when the locale is missing (tools/install-deps makes it).
// Register it once per program: ::testing::AddGlobalTestEnvironment(new DecimalCommaNumbers).
class DecimalCommaNumbers : public ::testing::Environment {
public:
    static constexpr const char* kLocale = "de_DE.UTF-8";
    void SetUp() override;
    void TearDown() override;
};
