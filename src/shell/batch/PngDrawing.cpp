/*
 * Draws a fractal off-screen straight into a PNG file and reduces the outcome to one error code.
 * The request overload turns a RenderRequest into a picture and a band target, hands both to the
 * picture overload and then updates the program's current fractal. The picture overload checks
 * size and depth, settles a copy of the picture, opens the file with the settled values and lets
 * the renderer write into it. The file is finished only after a complete drawing.
 */
#include "shell/batch/PngDrawing.h"

#include <new>
#include <string>

#include "files/PngPicture.h"

namespace shell {

engine::Picture RequestedPicture(const engine::RenderRequest& request) noexcept {
  engine::Picture picture = engine::PictureFromGlobals();
  picture.width = request.width;
  picture.height = request.height;
  picture.supersampling = request.supersampling;
  // A null palette is allowed: the picture then keeps whatever palette state PictureFromGlobals()
  // gave it.
  if (request.palette != nullptr) {
    picture.hasPalette = true;
    picture.palette = *request.palette;
  }
  return picture;
}

engine::BandTarget RequestedTarget(const engine::RenderRequest& request) {
  engine::BandTarget target;
  target.threads = request.threads;
  target.stop = request.stop;
  target.source = request.source;
  target.progress = request.progress;
  return target;
}

ErrorCode DrawPngPicture(std::string_view fileName, std::string_view entryName,
                         const engine::Picture& picture, const engine::BandTarget& target,
                         engine::RenderResult* result) noexcept {
  engine::RenderResult outcome = engine::RenderResult::BadRequest;
  // Set before the checks, so that the early returns below also leave the caller a defined result.
  if (result != nullptr) *result = outcome;
  const std::uint8_t depth = picture.values.bitsPerPixel;
  if (picture.width < 1 || picture.width > engine::kLargestPictureSide || picture.height < 1 ||
      picture.height > engine::kLargestPictureSide || picture.supersampling < 1 ||
      picture.supersampling > engine::kMostSupersampling ||
      !(depth == 4 || depth == 8 || depth == 15 || depth == 16 || depth == 24)) {
    return error::kVesaMode;
  }
  // These live outside the try block because the drawing uses them after it. What may allocate is
  // done inside, since an exception leaving this noexcept function would end the program.
  engine::Picture settled;
  std::string entry;
  std::string created;
  files::PictureValues values;
  try {
    // The values as the drawing leaves them (maxIter raised, rotations set), ahead of the pixels.
    settled = picture;
    engine::SettlePicture(settled);
    values = files::PictureValuesOf(settled, files::PictureOrigin::Offscreen);
    // Chosen before the file opens, so that the stored and the drawn palette agree. Above 8 bits
    // the file gets no palette, even when the picture has one.
    if (depth <= 8 && !settled.hasPalette) {
      settled.hasPalette = true;
      settled.palette = engine::OffscreenPalette(settled);
    }
    // The palette stored is the one the pixels are coloured through.
    values.hasPalette = settled.hasPalette && depth <= 8;
    values.palette = settled.palette;
    entry = files::DrawnEntryText(settled, entryName);
    created = files::PictureCreationTime();
  } catch (const std::bad_alloc&) {
    return error::kMemory;
  }

  files::PngPictureFile file;
  ErrorCode code = file.Open(fileName, static_cast<std::uint32_t>(settled.width),
                             static_cast<std::uint32_t>(settled.height), values, entry, created);
  if (code == error::kNone) {
    // If Open failed, this is skipped and outcome is still BadRequest.
    outcome = engine::RenderOwnValues(settled, target, file);
    if (outcome == engine::RenderResult::Complete) code = file.Finish();
  }
  if (result != nullptr) *result = outcome;
  if (code == error::kMemory) return code;
  if (outcome == engine::RenderResult::Complete && code == error::kNone) return error::kNone;
  file.Abandon();
  // A stop counts as no error, so a caller must look at the result to tell it from a finished
  // file.
  if (outcome == engine::RenderResult::Stopped) return error::kNone;
  if (outcome == engine::RenderResult::NoMemory) return error::kMemory;
  return error::kDiskWrite;
}

ErrorCode DrawPngPicture(std::string_view fileName, std::string_view entryName,
                         const engine::RenderRequest& request,
                         engine::RenderResult* result) noexcept {
  engine::BandTarget target;
  try {
    target = RequestedTarget(request);
  } catch (const std::bad_alloc&) {
    if (result != nullptr) *result = engine::RenderResult::BadRequest;
    return error::kMemory;
  }
  engine::Picture picture = RequestedPicture(request);
  // LeaveAsRendered needs the outcome even when the caller passed no result, hence the local one.
  engine::RenderResult outcome = engine::RenderResult::BadRequest;
  const ErrorCode code = DrawPngPicture(fileName, entryName, picture, target, &outcome);
  // The current fractal as its drawing leaves it: the values settled as the drawing settled them.
  engine::SettlePicture(picture);
  engine::LeaveAsRendered(picture, outcome);
  if (result != nullptr) *result = outcome;
  return code;
}

}  // namespace shell
