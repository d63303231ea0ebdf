// The shell's program-wide record: directories, the automatic picture number, the calculation
// timer, the pending error, the chosen video mode and the name for the next save. Also the
// program's banner.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ErrorCode.h"
#include "platform/Extended.h"
#include "platform/FixedText.h"

namespace engine {
struct Picture;
}  // namespace engine

namespace shell {

using platform::Extended;

struct ShellState {
  // Host directories are kept whole: a path cut to a capacity would name another directory.
  std::string startDirectory;  // the current directory at start-up
  std::string mapDirectory;    // where the colour-map dialog opens
  std::string parDirectory;    // where the parameter-file dialog opens
  std::uint16_t autoSaveNumber = 1;
  Extended calcStart = 0.0L;  // Clock when the last drawing started
  Extended calcStop = 0.0L;   // Clock when it stopped
  Extended calcTotal = 0.0L;  // seconds spent on the current picture
  std::uint16_t cardMemoryKB = 0;
  ErrorCode pendingError = error::kNone;
  bool pictureValid = false;
  std::uint8_t resolutionIndex = 1;        // 1..5
  std::uint8_t depthIndex = 0;             // 0..3
  std::uint16_t selectedMode = 1;          // depthIndex * 5 + resolutionIndex
  platform::FixedText<8> savePictureName;  // empty: the next drawing is not saved
  // A deep view went into a value file, which keeps only its 80-bit corners; shown after the
  // menu action like an error.
  bool deepValuesNotice = false;
  // The same for a Julia parameter with more digits than 80 bits: the file keeps its roundings.
  bool deepParameterNotice = false;
  // The same for a Max Iteration above what a value file keeps (65535): the count saved.
  std::uint32_t wideIterationsNotice = 0;
  // Why the last drawing could not show its values as they say (a deep view of a type that is
  // not drawn deep, a parameter-file entry whose view is refused); the bell rang, and it is
  // shown after the menu action like an error.
  std::string viewFault;
};

extern ShellState shellState;

// Puts every field back to its start value (directories empty, autoSaveNumber 1).
void ResetShellState();

// The calculation timer: calcStart := Clock; then calcStop := Clock and calcTotal grows by the
// difference (a stop below the start, the clock having passed midnight, counts a day more).
void StartCalcTimer() noexcept;
void StopCalcTimer() noexcept;

// The drawing sequence every road uses: the calculation timer around DrawFractal. A new
// picture starts its calcTotal at 0; a continued one adds to it.
void RunDrawingSequence(bool newPicture) noexcept;

// The same for a new drawing of the picture on the screen, from its top.
void RunDrawingSequence(const engine::Picture& picture) noexcept;

// The current Julia type takes a parameter with more digits than a value file keeps.
bool DeepParameterInValues() noexcept;

// After the current values went into a value file: the notices of what it does not keep (a
// deep view's place, a deep Julia parameter's digits, a Max Iteration above 65535), shown after
// the menu action like an error.
void NoteValueFileSaved() noexcept;

// calcTotal as minutes "." seconds ":" hundredths, e.g. 1.15:40 for 75.4 seconds.
std::string FormatCalcTime();
std::string FormatCalcTime(Extended seconds);

// " Zelvarin V 2.10 " followed by the credit and a closing blank.
std::string_view BannerText() noexcept;

}  // namespace shell
