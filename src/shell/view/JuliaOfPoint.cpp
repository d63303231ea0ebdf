/*
 * Turns a Mandelbrot-family picture and a point into a picture of the matching Julia type. It
 * copies the source whole and then replaces what belongs to the old view, so settings not named
 * here carry over. An unsupported type returns before the output is touched.
 */
#include "shell/view/JuliaOfPoint.h"

#include "engine/core/FractalTypeTable.h"
#include "engine/core/ViewMoves.h"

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
      // Types 1 to 4 pair with 5 to 8 in the same order, so 3 becomes 7.
      type = from.values.fractalType + 4;
      break;
    default:
      return false;
  }
  julia = from;
  // The deep place and parameter copied from the source would describe the old view, not this
  // point.
  julia.deep = engine::DeepView{};
  julia.parameter = engine::DeepParameter{};
  const engine::FractalTypeEntry& entry = engine::FractalType(type);
  julia.values.fractalType = static_cast<std::uint16_t>(type);
  const Extended power = from.values.params[0];
  // Only types 7 and 8 take a power.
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

}  // namespace shell
