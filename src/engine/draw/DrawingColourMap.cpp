#include "engine/draw/DrawingColourMap.h"

#include <exception>
#include <string>

#include "engine/core/FractalParams.h"
#include "graphics/VesaScreen.h"
#include "tui/TextHelpers.h"

namespace engine {

namespace {

std::string drawnFileDirectory;

}  // namespace

void SetDrawnFileDirectory(std::string_view directory) noexcept {
  try {
    drawnFileDirectory.assign(directory);
  } catch (const std::exception&) {
    drawnFileDirectory.clear();
  }
}

std::string DrawingColourMapPath() noexcept {
  return DrawingColourMapPath(fractalParams.mapFile.view());
}

std::string DrawingColourMapPath(std::string_view name) noexcept {
  if (name.empty()) return {};
  try {
    if (tui::FileExists(name)) return std::string(name);
    // A relative name is also looked for beside the file being drawn.
    const bool absolute =
        name.front() == '/' || name.front() == '\\' || (name.size() >= 2 && name[1] == ':');
    if (drawnFileDirectory.empty() || absolute) return {};
    std::string beside = drawnFileDirectory + std::string(name);
    if (tui::FileExists(beside)) return beside;
  } catch (const std::exception&) {
    // Without memory for the name the palette stays, as for a missing map.
  }
  return {};
}

void LoadDrawingColourMap() noexcept {
  const std::string path = DrawingColourMapPath();
  if (!path.empty()) graphics::vesaScreen.LoadColourMap(path);
}

}  // namespace engine
