#include "shell/view/JuliaOfPoint.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/core/EngineState.h"
#include "engine/core/FractalTypeTable.h"
#include "engine/core/ViewMoves.h"
#include "engine/deep/DeepParameter.h"
#include "engine/deep/DeepViewMoves.h"
#include "engine/deep/MinibrotFinder.h"
#include "shell/view/ViewHistory.h"

namespace shell {

using platform::Extended;

bool JuliaOf(const engine::Picture& from, Extended cx, Extended cy, int width, int height,
             bool widen, engine::Picture& julia) noexcept {
  int type = 0;
  switch (from.values.fractalType) {
    case 1:  // MANDEL
    case 2:  // MANDEL-BIO
    case 3:  // MANDEL-POWER
    case 4:  // MANDEL-BIO-POWER
      type = from.values.fractalType + 4;
      break;
    default:
      return false;
  }
  julia = from;
  julia.deep = engine::DeepView{};
  julia.parameter = engine::DeepParameter{};
  const engine::FractalTypeEntry& entry = engine::FractalType(type);
  julia.values.fractalType = static_cast<std::uint16_t>(type);
  const Extended power = from.values.params[0];
  julia.values.params = {cx, cy, type >= 7 ? power : 0.0L, 0.0L};
  Extended planeWidth = entry.xMax - entry.xMin;
  Extended planeHeight = entry.yMax - entry.yMin;
  if (widen) engine::WidenedToShape(planeWidth, planeHeight, width, height);
  const Extended centreX = (entry.xMin + entry.xMax) / 2.0L;
  const Extended centreY = (entry.yMin + entry.yMax) / 2.0L;
  julia.values.xMin = centreX - planeWidth / 2.0L;
  julia.values.xMax = centreX + planeWidth / 2.0L;
  julia.values.yMin = centreY - planeHeight / 2.0L;
  julia.values.yMax = centreY + planeHeight / 2.0L;
  julia.values.calcPosX = 0;
  julia.values.calcPosY = 0;
  julia.width = width;
  julia.height = height;
  julia.supersampling = 1;
  return true;
}

bool JuliaOfPixel(const engine::Picture& from, int px, int py, int width, int height, bool widen,
                  engine::Picture& julia) {
  const engine::FractalParams& values = from.values;
  Extended cx = values.xMin + (values.xMax - values.xMin) * static_cast<Extended>(px) / width;
  Extended cy = values.yMax - (values.yMax - values.yMin) * static_cast<Extended>(py) / height;
  const bool deep = engine::PictureHoldsDeepView(from);
  std::string pointX;
  std::string pointY;
  if (deep) {
    const engine::DeepPlace place{from.deep.centreX, from.deep.centreY, from.deep.magnification,
                                  from.deep.xMagFactor};
    if (!engine::PointOfPixel(place, std::clamp(px, 0, width - 1), std::clamp(py, 0, height - 1),
                              width, height, pointX, pointY)) {
      return false;
    }
    cx = std::strtold(pointX.c_str(), nullptr);
    cy = std::strtold(pointY.c_str(), nullptr);
  }
  if (!JuliaOf(from, cx, cy, width, height, widen, julia)) return false;
  if (deep) engine::MakeDeepParameter(pointX, pointY, julia.parameter);
  return true;
}

void AdoptJulia(const engine::Picture& julia) noexcept {
  try {
    viewHistory.Push(WithCurrentType(CurrentPlaneView()));
  } catch (const std::bad_alloc&) {
    // Without memory the history only misses this view.
  }
  engine::ApplyPictureToGlobals(julia);
  engine::SetCalcPosition(0, 0);
}

}  // namespace shell
