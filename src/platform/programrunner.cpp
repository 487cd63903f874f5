/*
 * Passes program runs to one installed seam; the fallback starts nothing and answers -1, the same
 * status as a program that could not be started.
 */
#include "platform/programrunner.h"

namespace {

class NoProgramRunner final : public ProgramRunnerSeam {
public:
    int Run(const std::string&, const std::vector<std::string>&) override { return -1; }
};

NoProgramRunner gNoRunner;
ProgramRunnerSeam* gRunner = &gNoRunner;

}  // namespace

ProgramRunnerSeam& ProgramRunner() { return *gRunner; }

void InstallProgramRunner(ProgramRunnerSeam* seam) { gRunner = seam ? seam : &gNoRunner; }

int RunProgram(const std::string& program, const std::vector<std::string>& args) {
    return gRunner->Run(program, args);
}
