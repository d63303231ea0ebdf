#include "shell/PngDrawing.h"

#include <new>
#include <string>

#include "engine/FractalParams.h"
#include "engine/Picture.h"
#include "engine/Render.h"
#include "files/PngPicture.h"

namespace shell {

ErrorCode DrawPngPicture(std::string_view fileName, std::string_view entryName,
                         const engine::RenderRequest& request,
                         engine::RenderResult* result) noexcept {
  engine::RenderResult outcome = engine::RenderResult::BadRequest;
  if (result != nullptr) *result = outcome;
  const std::uint8_t depth = engine::fractalParams.bitsPerPixel;
  if (request.width < 1 || request.width > engine::kLargestPictureSide || request.height < 1 ||
      request.height > engine::kLargestPictureSide || request.supersampling < 1 ||
      request.supersampling > engine::kMostSupersampling ||
      !(depth == 4 || depth == 8 || depth == 15 || depth == 16 || depth == 24)) {
    return error::kVesaMode;
  }
  const auto width = static_cast<std::uint32_t>(request.width);
  const auto height = static_cast<std::uint32_t>(request.height);
  engine::Picture picture;
  engine::BandTarget target;
  std::string entry;
  files::PictureValues values;
  try {
    // The values as the drawing leaves them (maxIter raised, rotations set), ahead of the pixels.
    engine::PrepareOffscreenDrawing();
    values =
        files::CurrentPictureValues(width, height, static_cast<std::uint8_t>(request.supersampling),
                                    files::PictureOrigin::Offscreen);
    if (depth <= 8) {
      values.hasPalette = true;
      values.palette = request.palette != nullptr ? *request.palette : engine::OffscreenPalette();
    }
    entry = files::DrawnEntryText(entryName);
    picture = engine::PictureFromGlobals();
    target.progress = request.progress;
  } catch (const std::bad_alloc&) {
    return error::kMemory;
  }
  picture.width = request.width;
  picture.height = request.height;
  picture.supersampling = request.supersampling;
  // The palette stored is the one the pixels are coloured through.
  picture.hasPalette = values.hasPalette;
  picture.palette = values.palette;
  target.threads = request.threads;
  target.stop = request.stop;
  target.source = request.source;

  files::PngPictureFile file;
  ErrorCode code = file.Open(fileName, width, height, values, entry);
  if (code == error::kNone) {
    outcome = engine::Render(picture, target, file);
    if (outcome == engine::RenderResult::Complete) code = file.Finish();
  }
  if (result != nullptr) *result = outcome;
  if (code == error::kMemory) return code;
  if (outcome == engine::RenderResult::Complete && code == error::kNone) return error::kNone;
  file.Abandon();
  if (outcome == engine::RenderResult::Stopped) return error::kNone;
  if (outcome == engine::RenderResult::NoMemory) return error::kMemory;
  return error::kDiskWrite;
}

}  // namespace shell
