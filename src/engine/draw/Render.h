// The one entry of every drawing: a picture value drawn onto a target. The emulated screen
// takes the picture's window in the order of its style (Normal, Fast, Preview, Sphere), stops
// on ESC and continues from a stop position; off-screen bands take the picture at its own size
// and supersampling, every pixel computed, handed on to a band sink in order of their rows.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "engine/core/Picture.h"
#include "engine/draw/OffscreenRenderer.h"

namespace engine {

struct ScreenTarget {
  // Where the drawing starts: (0, 0) for a new drawing, a stop position to continue.
  std::int32_t startX = 0;
  std::int32_t startY = 0;
  // Filled on return: where the drawing stopped (or ended), and whether ESC stopped it.
  std::int32_t stopX = 0;
  std::int32_t stopY = 0;
  bool interrupted = false;
};

// Draws the picture's window onto the emulated screen. The drawing goes through the program's
// current fractal, which the picture becomes (see ApplyPictureToGlobals), with its stop
// position and interruption set as the drawing leaves them.
void Render(const Picture& picture, ScreenTarget& target) noexcept;

struct BandTarget {
  unsigned threads = 0;  // 0: DrawingThreadCount()
  // Set from elsewhere (Ctrl+C) to stop; checked between sample rows.
  const std::atomic<bool>* stop = nullptr;
  // Called on the calling thread after each band with the pixels handed on so far.
  std::function<void(std::uint64_t donePixels, std::uint64_t totalPixels)> progress;
  // nullptr: the standard source.
  SampleSource* source = nullptr;
};

// Draws the picture off-screen at picture.width x picture.height with picture.supersampling,
// through its palette when it has one (else OffscreenPalette()), into the sink, as
// RenderPicture describes. The program's current fractal becomes the picture.
RenderResult Render(const Picture& picture, const BandTarget& target, BandSink& sink) noexcept;

// The same from the picture's own values alone, to the same pixels: the program's current
// fractal, engine state and special values are not written, and are read only for the
// program's settings at the start (coprocessor, cycle checks, the escape test in force when the
// picture names none, the screen's palette the MAP formulas read), so that drawings of
// different pictures can run at once on different threads. A picture drawn deep at its size
// takes a reference orbit of its own (the program's deepDrawing is left alone). A target with a
// source of its own is refused (BadRequest).
RenderResult RenderAlone(const Picture& picture, const BandTarget& target, BandSink& sink) noexcept;

// Puts in force what Render(picture, target, sink) leaves in the program's current fractal
// when it ends with `result`: the picture's values as the drawing settles them, its routine
// chosen, and the stop recorded. For roads that draw alone and go on from the globals (a batch
// run's log and value file). Nothing for a BadRequest, as Render writes nothing then.
void LeaveAsRendered(const Picture& picture, RenderResult result) noexcept;

// Render or RenderAlone, whichever draws the picture from its own values: RenderAlone, unless
// the target brings a source of its own, when Render draws it.
RenderResult RenderOwnValues(const Picture& picture, const BandTarget& target,
                             BandSink& sink) noexcept;

// The picture is drawn deep at its own size and supersampling: it holds its deep view, and the
// view is deeper than the 80-bit corners draw for its type, or it holds a Julia parameter whose
// digits beyond 80 bits matter there (DeepViewToDraw).
bool PictureDrawnDeep(const Picture& picture) noexcept;

}  // namespace engine
