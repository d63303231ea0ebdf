#include "engine/DrawingColourMap.h"

#include <string_view>

#include "engine/FractalParams.h"
#include "graphics/VesaScreen.h"
#include "tui/TextHelpers.h"

namespace engine {

void LoadDrawingColourMap() noexcept {
  const std::string_view name = fractalParams.mapFile.view();
  if (name.empty() || !tui::FileExists(name)) return;
  graphics::vesaScreen.LoadColourMap(name);
}

}  // namespace engine
