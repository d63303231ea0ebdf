// The host path a DOS name stands for, and the characters no created name may hold: what the
// DOS file services and the replacing file both need, so that neither includes the other's
// header for it.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The host path a DOS name stands for when it is read: an existing entry whatever the case of
// each part (the exact spelling first, else the first other spelling in byte order), otherwise
// the name as spelled.
std::string HostPath(std::string_view dosName);

// Whether a character would make a name match other names as a wildcard or is a control
// character. Files are never created with such a character in their last part (Create fails).
constexpr bool IsWildcardOrControl(char c) noexcept {
  const auto byte = static_cast<unsigned char>(c);
  return c == '*' || c == '?' || byte < 0x20 || byte == 0x7F;
}

}  // namespace platform
