// The frames of a key-frame movie on disk: each a PNG picture with its values inside, written
// whole or not at all, and recognised again when it carries the values it is to show.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "files/PngPicture.h"

namespace files {

// What a frame is to hold: its values, size and supersampling (drawn off-screen).
struct FrameTarget {
  PictureValues values;
  std::string entryText;  // the "Zelvarin entry" text
};

// True when the named PNG exists, is sound and carries exactly the target's values, size and
// supersampling, so the frame need not be drawn again.
bool FrameIsDone(std::string_view fileName, const FrameTarget& target) noexcept;

// The names in the current directory, read once: a check of many frames looks each one up
// here instead of the file services reading the directory again for every frame that is missing.
class FrameListing {
 public:
  // Reads the current directory. When it cannot be read, the listing knows nothing and its
  // answers leave every name to the file services, as if there were no listing.
  void Read() noexcept;

  // The spelling on disk of a name in the current directory, as the file services find it: the
  // name itself when that spelling is there, else the first in byte order of those that differ
  // from it in case only; "" when there is none.
  std::string Spelling(std::string_view name) const;

  // True when no other spelling of the name is there, so that writing it as it is spelled is
  // what writing it as a DOS name does.
  bool OnlyOwnSpelling(std::string_view name) const;

 private:
  bool known_ = false;
  std::unordered_set<std::string> names_;                     // as on disk
  std::unordered_map<std::string, std::string> firstByCase_;  // upper case -> first spelling
  std::unordered_map<std::string, std::size_t> spellings_;    // upper case -> how many
};

// Writes the frame (width x height pixels of red, green, blue, rows top to bottom, the target's
// size) through a replacing file: the named file is replaced only by the complete frame, and on
// failure nothing is left behind. Safe to call from another thread than the drawing's, and from
// several processes at once (each writes its own temporary file). With `asSpelled`, a plain
// name in the current directory that a FrameListing found no other spelling of is written as
// it is spelled, without the directory being searched for other spellings.
bool WriteFramePng(std::string_view fileName, const FrameTarget& target, const std::uint8_t* rgb,
                   bool asSpelled = false) noexcept;

// Whether the frame's file can be created, as a write of it begins (nothing is left behind):
// false for a directory the user cannot write, a name taken by a directory or a read-only file.
bool FrameCanBeCreated(std::string_view fileName, bool asSpelled = false) noexcept;

// The pixels of a frame on disk, decoded to width x height RGB; false when the file cannot be
// read or its size differs.
bool ReadFramePixels(std::string_view fileName, std::uint32_t width, std::uint32_t height,
                     std::vector<std::uint8_t>& rgb) noexcept;

}  // namespace files
