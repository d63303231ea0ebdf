// Making FLI movies from a saved picture (zooming, morphing, sphere rotation) and playing FLI
// files from the menu.
#pragma once

#include <cstdint>
#include <string_view>

namespace shell {

enum class MovieKind : std::uint8_t { Zooming = 1, Morphing = 2, Sphere = 3 };

// " Make Movie File ": loads a picture's values, asks the kind, the picture count, the movie
// name and the kind's end values, draws the pictures on the 320 x 200 x 256 screen while the
// values move by equal steps, writes them as name.FLI and plays the movie. Results and
// failures reach the user through pendingError; an abandoned movie leaves no file behind.
void MakeMovie() noexcept;

// " Loading FLI file": plays a chosen FLI file on the 320 x 200 x 256 screen until a key.
void LoadFliFile() noexcept;

// A text that is a whole number 0..65535: optional leading blanks, an optional "+", digits.
bool ParseUnsigned16(std::string_view text, std::uint16_t& value) noexcept;

// Test seam: when set, called for each picture of a movie (numbered from 1) just before it is
// drawn, when the current values are those it is drawn with, and again once it is drawn,
// before the values move on.
enum class MovieMoment : std::uint8_t { BeforeDrawing, Drawn };
using MoviePictureHook = void (*)(std::uint16_t picture, MovieMoment moment) noexcept;
inline MoviePictureHook moviePictureHook = nullptr;

}  // namespace shell
