// A fresh machine and engine drawing the Mandelbrot set at 24 bits with a different formula on
// each channel, so that a picture with its channels swapped or its pixels moved differs.
#pragma once

#include "engine/core/EngineState.h"
#include "engine/core/FractalParams.h"
#include "engine/iterate/ComplexMath.h"
#include "platform/Machine.h"

namespace testsupport {

inline void FreshDistinctChannels() {
  platform::ResetMachine();
  engine::InitComplex();
  engine::InitEngine();
  engine::InitFractalParams();
  engine::SetFractalType(1);
  engine::SetMaxIter(30);
  engine::fractalParams.bitsPerPixel = 24;
  engine::SetOutsideRed("ITER*7");
  engine::SetOutsideGreen("ZREAL*50+X*20");
  engine::SetOutsideBlue("ZIMAG*50-Y*30");
  engine::SetInsideGreen("X*80");
}

}  // namespace testsupport
