// The log of batch runs, "zelvarin.log" in the current directory: a header per run and a block
// of values per drawing. Lines end in CR LF. A log that cannot be opened or written is not
// reported; the run goes on and the log stays incomplete.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/DosFiles.h"
#include "platform/Extended.h"
#include "platform/Time.h"

namespace shell {

constexpr std::string_view kLogFileName = "zelvarin.log";
constexpr std::string_view kLogRunLine =
    "=======================================================================";  // 71
constexpr std::string_view kLogEntryEnd =
    "----------------------------------------------------------------------";  // 70

// " Starting at " + day and month right-aligned in two characters + "." + the full year.
std::string LogStartLine(const platform::DosDate& date);

// The four lines that describe the current fractal after a drawing: type and calculation time,
// iterations and bailout, the corners, and the closing line.
std::vector<std::string> LogEntryLines();

// Opens the log for a run: an existing log gets an empty line and the new header appended,
// otherwise it is created with the header. Gives false when the log could not be opened.
bool OpenBatchLog(platform::DosTextFile& log);

// The line of "=" and "Filename = " + name, written before the values of a drawn file.
void WriteLogFileName(platform::DosTextFile& log, std::string_view fileName);

// "Name of PAR Entry = " + name, written before the values of a parameter-file entry.
void WriteLogParEntryName(platform::DosTextFile& log, std::string_view entryName);

// Writes LogEntryLines to the open log.
void WriteLogEntry(platform::DosTextFile& log);

}  // namespace shell
