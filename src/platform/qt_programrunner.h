// The program runner on Qt: QProcess with the program's path and an argument list.
#pragma once

#include "platform/programrunner.h"

class QtProgramRunner final : public ProgramRunnerSeam {
public:
    int Run(const std::string& program, const std::vector<std::string>& args) override;
};
