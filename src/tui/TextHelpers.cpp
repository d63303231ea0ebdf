#include "tui/TextHelpers.h"

#include "platform/Time.h"

namespace tui {

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string StripBlanksUpper(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == ' ') continue;
    out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  return out;
}

platform::Extended Clock() noexcept {
  const platform::DosTime time = platform::DosGetTime();
  return time.hour * 3600.0L + time.minute * 60.0L + time.second + time.hundredths / 100.0L;
}

}  // namespace tui
