// Report layout files are replaced whole: a command on them killed or failed at any write,
// sync, rename or removal leaves each name holding the old file or the new one.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <set>

#include "storage/faultpoints.h"
#include "storage/reportfile.h"
#include "testkit.h"

namespace {

class LayoutWritesTest : public ZelTest {
protected:
    LayoutWritesTest() {
        for (auto& f : oldLayout) f.Lines = 2;
        oldLayout[3].Row = 1;
        oldLayout[3].Col = 12;
        oldLayout[3].Width = 9;
        newLayout = oldLayout;
        newLayout[3].Col = 40;
        newLayout[0].Lines = 5;
    }

    // REPA alone, as written by an earlier run (temporaries a killed run left are cleared).
    void WriteOld() {
        for (const std::string& name : Files()) std::filesystem::remove(dir / name);
        RptLayout l = oldLayout;
        ASSERT_TRUE(WriteReportFormat("REPA", l, header));
        oldBytes = ReadFileBytes(dir / "REPA.FMT");
    }

    // The files of the directory (temporaries apart when asked).
    std::set<std::string> Files(bool withTemps = true) const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
            const std::string name = e.path().filename();
            if (withTemps || name.find(".~") == std::string::npos) names.insert(name);
        }
        return names;
    }

    RptLayout oldLayout{};
    RptLayout newLayout{};
    RptField header{};
    std::string oldBytes;
};

TEST_F(LayoutWritesTest, EveryCommandLeavesTheOldFilesOrTheNewOnes) {
    struct Case {
        const char* what;
        std::function<bool()> run;
        std::function<std::string()> state;  // "old", "new" or what else was found
        const char* ops;                      // its writes, syncs, renames and removals
    };
    auto holds = [this](const char* file, const std::string& bytes) {
        return std::filesystem::exists(dir / file) && ReadFileBytes(dir / file) == bytes;
    };
    auto gone = [this](const char* file) { return !std::filesystem::exists(dir / file); };
    const Case cases[] = {
        {"rewrite", [&] { RptLayout l = newLayout; return WriteReportFormat("REPA", l, header); },
         [&] {
             RptLayout back{};
             RptField hb{};
             if (holds("REPA.FMT", oldBytes)) return std::string("old");
             if (ReadReportFormat("REPA", back, hb) && back[3].Col == 40 && back[21].Lines == 5) return std::string("new");
             return std::string("damaged");
         },
         "WSR"},
        {"copy", [&] { return CopyReportFormat("REPA", "REPB"); },
         [&] {
             if (!holds("REPA.FMT", oldBytes)) return std::string("source changed");
             if (gone("REPB.FMT")) return std::string("old");
             return std::string(holds("REPB.FMT", oldBytes) ? "new" : "partial copy");
         },
         "WSR"},
        {"rename", [&] { return RenameReportFormat("REPA", "REPC"); },
         [&] {
             if (holds("REPA.FMT", oldBytes) && gone("REPC.FMT")) return std::string("old");
             return std::string(gone("REPA.FMT") && holds("REPC.FMT", oldBytes) ? "new" : "mixed");
         },
         "R"},
        {"delete", [&] { return DeleteReportFormat("REPA"); },
         [&] { return std::string(holds("REPA.FMT", oldBytes) ? "old" : gone("REPA.FMT") ? "new" : "damaged"); }, "D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteOld();
        const std::set<std::string> before = Files();
        DisarmFaults();
        RecordFaultOps(true);
        ASSERT_TRUE(c.run());
        EXPECT_EQ(RecordedFaultOps(), c.ops);  // a new file is synced before it is renamed into place
        RecordFaultOps(false);
        const long points = FaultChecksPassed();
        EXPECT_EQ(c.state(), "new");
        const std::set<std::string> after = Files();

        // Cut short part way by the file size limit: the old files, or the new whole.
        WriteOld();
        msgs.Clear();
        struct rlimit old;
        getrlimit(RLIMIT_FSIZE, &old);
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = {100, old.rlim_max};
        setrlimit(RLIMIT_FSIZE, &small);
        const bool limitedOk = c.run();
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_EQ(c.state(), limitedOk ? "new" : "old");
        EXPECT_EQ(Files(), limitedOk ? after : before);
        EXPECT_EQ(msgs.shown.size(), limitedOk ? 0u : 1u);

        for (long k = 1; k <= points; ++k) {
            SCOPED_TRACE(testing::Message() << "point " << k);
            // Failed there: told, answered as failed, the old files and nothing else.
            WriteOld();
            msgs.Clear();
            ArmFault(k, FaultAction::Fail, ENOSPC);
            const bool ok = c.run();
            DisarmFaults();
            EXPECT_FALSE(ok);
            EXPECT_EQ(msgs.Texts(), std::vector<std::string>{"The disk is full."});
            EXPECT_EQ(c.state(), "old");
            EXPECT_EQ(Files(), before);

            // Killed there: the old files or the new ones (a temporary may be left beside).
            WriteOld();
            pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ArmFault(k, FaultAction::Kill);
                c.run();
                ::_exit(0);
            }
            int status = 0;
            ::waitpid(child, &status, 0);
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 70);
            const std::string state = c.state();
            EXPECT_TRUE(state == "old" || state == "new") << state;
            auto without = [](std::set<std::string> s) {
                std::erase_if(s, [](const std::string& n) { return n.find(".~") != std::string::npos; });
                return s;
            };
            EXPECT_EQ(Files(false), state == "old" ? without(before) : without(after));
        }
    }
}

}  // namespace
