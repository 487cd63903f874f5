/*
 * Runs a program to its end, waiting without a time limit, with its output forwarded to this
 * process's own channels.
 */
#include "platform/qt_programrunner.h"

#include <QProcess>
#include <QStringList>

int QtProgramRunner::Run(const std::string& program, const std::vector<std::string>& args) {
    QStringList list;
    for (const std::string& a : args) list << QString::fromLocal8Bit(a.data(), static_cast<qsizetype>(a.size()));
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QString::fromLocal8Bit(program.data(), static_cast<qsizetype>(program.size())), list);
    if (!process.waitForStarted(-1)) return -1;
    process.waitForFinished(-1);
    // A crash, like a start that failed, answers -1; otherwise the program's own exit code is
    // returned.
    if (process.exitStatus() != QProcess::NormalExit) return -1;
    return process.exitCode();
}
