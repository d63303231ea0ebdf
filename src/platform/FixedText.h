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

template <std::size_t Capacity>
class FixedText {
  static_assert(Capacity >= 1 && Capacity <= 255, "the length must fit in one byte");

 public:
  static constexpr std::size_t kCapacity = Capacity;
  static constexpr std::size_t kStoredSize = Capacity + 1;

  FixedText() = default;
  FixedText(std::string_view text) noexcept { Assign(text); }  // NOLINT: texts convert freely
  FixedText(const char* text) noexcept { Assign(text); }       // NOLINT

  // Longer texts are cut to the capacity.
  void Assign(std::string_view text) noexcept {
    const std::size_t count = std::min(text.size(), Capacity);
    if (count != 0) std::memcpy(chars_.data(), text.data(), count);  // data() may be null
    std::fill(chars_.begin() + static_cast<std::ptrdiff_t>(count), chars_.end(), '\0');
    length_ = static_cast<std::uint8_t>(count);
  }

  FixedText& operator=(std::string_view text) noexcept {
    Assign(text);
    return *this;
  }

  // A length byte loaded from a file may exceed the capacity; it is kept as loaded (so the
  // block is written back unchanged) but never read beyond the capacity.
  std::size_t size() const noexcept { return std::min<std::size_t>(length_, Capacity); }
  bool empty() const noexcept { return size() == 0; }
  std::string_view view() const noexcept { return {chars_.data(), size()}; }
  std::string str() const { return std::string(view()); }
  operator std::string_view() const noexcept { return view(); }  // NOLINT
  std::uint8_t rawLength() const noexcept { return length_; }

  void Store(std::uint8_t* out) const noexcept {
    out[0] = length_;
    std::memcpy(out + 1, chars_.data(), Capacity);
  }

  void Load(const std::uint8_t* in) noexcept {
    length_ = in[0];
    std::memcpy(chars_.data(), in + 1, Capacity);
  }

  friend bool operator==(const FixedText& a, std::string_view b) noexcept { return a.view() == b; }
  friend bool operator==(const FixedText& a, const FixedText& b) noexcept {
    return a.view() == b.view();
  }

 private:
  std::uint8_t length_ = 0;
  std::array<char, Capacity> chars_{};
};

}  // namespace platform
