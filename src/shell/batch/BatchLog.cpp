#include "shell/batch/BatchLog.h"

#include <cstdio>

#include "engine/core/FractalParams.h"
#include "engine/core/FractalTypeTable.h"
#include "shell/program/ShellState.h"
#include "tui/TextHelpers.h"

namespace shell {

std::string LogStartLine(const platform::DosDate& date) {
  char text[40];
  std::snprintf(text, sizeof text, " Starting at %2u.%2u.%u", static_cast<unsigned>(date.day),
                static_cast<unsigned>(date.month), static_cast<unsigned>(date.year));
  return text;
}

std::vector<std::string> LogEntryLines() {
  const engine::FractalParams& p = engine::fractalParams;
  std::vector<std::string> lines;
  lines.push_back("Fractal Typ   = " + std::string(engine::FractalType(p.fractalType).name) +
                  "  Calculation Time = " + FormatCalcTime());
  lines.push_back("Max Iteration = " + std::to_string(p.maxIter) +
                  "  Bailout = " + tui::FormatFixed(p.bailout, 6));
  lines.push_back("Corner Values = " + std::string(" xmin=") + tui::FormatFixed(p.xMin, 15) +
                  " xmax=" + tui::FormatFixed(p.xMax, 15) + " ymin=" +
                  tui::FormatFixed(p.yMin, 15) + " ymax=" + tui::FormatFixed(p.yMax, 15));
  lines.emplace_back(kLogEntryEnd);
  return lines;
}

bool OpenBatchLog(platform::DosTextFile& log) {
  // The log is always appended to, in place: a new one is created, an old one grows.
  const bool exists = tui::FileExists(kLogFileName);
  if (!log.Append(kLogFileName)) return false;
  if (exists) log.WriteLine("");
  log.WriteLine(kLogRunLine);
  log.WriteLine(BannerText());
  log.WriteLine(LogStartLine(platform::DosGetDate()));
  return true;
}

void WriteLogFileName(platform::DosTextFile& log, std::string_view fileName) {
  log.WriteLine(kLogRunLine);
  log.WriteLine("Filename = " + std::string(fileName));
}

void WriteLogParEntryName(platform::DosTextFile& log, std::string_view entryName) {
  log.WriteLine("Name of PAR Entry = " + std::string(entryName));
}

void WriteLogEntry(platform::DosTextFile& log) {
  for (const std::string& line : LogEntryLines()) log.WriteLine(line);
}

}  // namespace shell
