// The program-runner seam: starts another program of this system (the backup helper) and
// waits for it to end. The program is an absolute path and its arguments a list; nothing
// passes through a shell, so blanks and ";" in an argument stay inside it.
#pragma once

#include <string>
#include <vector>

class ProgramRunnerSeam {
public:
    virtual ~ProgramRunnerSeam() = default;
    // Runs the program to its end. Answers its exit status, or -1 when it could not be
    // started or did not end normally.
    virtual int Run(const std::string& program, const std::vector<std::string>& args) = 0;
};

ProgramRunnerSeam& ProgramRunner();
// Installs a seam (not owned); nullptr goes back to one that starts nothing (answers -1).
void InstallProgramRunner(ProgramRunnerSeam* seam);

// Runs the program through the seam in use.
int RunProgram(const std::string& program, const std::vector<std::string>& args);
