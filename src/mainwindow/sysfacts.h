// The system facts of the about box: the running system's name and version, the
// processor and the physical memory, each in the box's form.
#pragma once

#include <cstdint>
#include <string>

// "<system> v<major>.<minor>" from the system name and its release text ("6.1.0-18-amd64"
// gives major 6, minor 1; missing numbers count as 0).
std::string VersionText(const std::string& systemName, const std::string& release);
// Processor type from the machine name: i386 -> 386, i486 -> 486, i586 -> 586, else 0.
int ProcessorType(const std::string& machine);
// 386 "80386", 486 "80486", 586 "Pentium"; otherwise the model name (or the machine name
// when there is no model name).
std::string ProcessorText(int type, const std::string& modelName, const std::string& machine);
// Kilobytes with thousands separators and "K": 16777216 bytes -> "16,384K".
std::string MemoryText(uint64_t bytes);
// The first "model name" value of /proc/cpuinfo text; "" when none.
std::string CpuModelFromCpuInfo(const std::string& cpuinfo);
// MemTotal of /proc/meminfo text, in bytes; 0 when none.
uint64_t MemTotalFromMemInfo(const std::string& meminfo);

// The same facts read from the running system.
std::string RunningVersionText();
std::string RunningProcessorText();
std::string RunningMemoryText();
