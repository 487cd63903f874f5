// Test double of the program runner: records each run, and answers a fixed status or
// runs a function in the program's place (a test can look at the files meanwhile, or
// run the real program).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/programrunner.h"

class ScriptedProgramRunner final : public ProgramRunnerSeam {
public:
    struct Call {
        std::string program;
        std::vector<std::string> args;
    };
    ScriptedProgramRunner() { InstallProgramRunner(this); }
    ~ScriptedProgramRunner() override { InstallProgramRunner(nullptr); }
    ScriptedProgramRunner(const ScriptedProgramRunner&) = delete;
    ScriptedProgramRunner& operator=(const ScriptedProgramRunner&) = delete;

    int Run(const std::string& program, const std::vector<std::string>& args) override {
        calls.push_back({program, args});
        return onRun ? onRun(program, args) : status;
    }

    std::vector<Call> calls;
    int status = 0;
    std::function<int(const std::string&, const std::vector<std::string>&)> onRun;
};
