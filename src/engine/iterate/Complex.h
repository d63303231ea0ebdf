// The complex number of the fractal engine: two extended reals, re then im.
#pragma once

#include "platform/Extended.h"

namespace engine {

using platform::Extended;

struct Complex {
  Extended re = 0.0L;
  Extended im = 0.0L;
};

}  // namespace engine
