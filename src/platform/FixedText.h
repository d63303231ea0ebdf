// A text with a fixed capacity, stored in files as a length byte followed by the full capacity.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace platform {

template <std::size_t kChars>
class FixedText {
  static_assert(kChars >= 1 && kChars <= 255, "the length must fit in one byte");

 public:
  static constexpr std::size_t kCapacity = kChars;
  static constexpr std::size_t kStoredSize = kCapacity + 1;

  FixedText() = default;
  // Implicit, as std::string is: texts convert freely.
  FixedText(std::string_view text) noexcept { Assign(text); }
  FixedText(const char* text) noexcept { Assign(text); }

  // Longer texts are cut to the capacity.
  void Assign(std::string_view text) noexcept {
    const std::size_t count = std::min(text.size(), kCapacity);
    if (count != 0) std::memcpy(chars_.data(), text.data(), count);
    std::fill(chars_.begin() + static_cast<std::ptrdiff_t>(count), chars_.end(), '\0');
    length_ = static_cast<std::uint8_t>(count);
  }

  FixedText& operator=(std::string_view text) noexcept {
    Assign(text);
    return *this;
  }

  // A length byte loaded from a file may exceed the capacity; it is kept as loaded (so the
  // block is written back unchanged) but never read beyond the capacity.
  std::size_t size() const noexcept { return std::min<std::size_t>(length_, kCapacity); }
  bool empty() const noexcept { return size() == 0; }
  std::string_view view() const noexcept { return {chars_.data(), size()}; }
  std::string str() const { return std::string(view()); }
  operator std::string_view() const noexcept { return view(); }
  std::uint8_t RawLength() const noexcept { return length_; }

  void Store(std::uint8_t* out) const noexcept {
    out[0] = length_;
    std::memcpy(out + 1, chars_.data(), kCapacity);
  }

  void Load(const std::uint8_t* in) noexcept {
    length_ = in[0];
    std::memcpy(chars_.data(), in + 1, kCapacity);
  }

  friend bool operator==(const FixedText& a, std::string_view b) noexcept { return a.view() == b; }
  friend bool operator==(const FixedText& a, const FixedText& b) noexcept {
    return a.view() == b.view();
  }

 private:
  std::uint8_t length_ = 0;
  std::array<char, kCapacity> chars_{};
};

}  // namespace platform
