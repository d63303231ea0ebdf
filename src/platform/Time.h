// Time of day, date, the BIOS tick counter, delays, the random generator and the machine facts
// the information screen reports.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

struct DosTime {
  std::uint8_t hour = 0, minute = 0, second = 0, hundredths = 0;
};
struct DosDate {
  std::uint16_t year = 1980;
  std::uint8_t month = 1, day = 1;
};

DosTime DosGetTime() noexcept;  // DOS 2Ch
DosDate DosGetDate() noexcept;  // DOS 2Ah
// Tests may pin the clock; nullopt returns to the host clock.
void SetFixedTime(std::optional<DosTime> time) noexcept;
void SetFixedDate(std::optional<DosDate> date) noexcept;

std::uint32_t BiosTickCount() noexcept;  // 0040h:006Ch, 18.2 Hz since midnight

// Waits; the front end is pumped meanwhile so the window stays alive.
void DelayMs(std::uint32_t ms) noexcept;

// Uniform random values in [0, 1), and the seed from the time of day.
double RandomUniform() noexcept;
void RandomizeFromTime() noexcept;
void SetRandomSeed(std::uint64_t seed) noexcept;

std::uint16_t BiosEquipmentWord() noexcept;  // bit 1: numeric coprocessor
std::uint64_t FreeHeapBytes() noexcept;

}  // namespace platform
