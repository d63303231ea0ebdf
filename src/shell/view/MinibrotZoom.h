// The picture view's N key: the view of the minibrot nearest a pixel of the picture, placed
// as every deep move is (deep where the corners no longer resolve it).
#pragma once

#include <cstdint>
#include <functional>

#include "engine/deep/MinibrotFinder.h"
#include "shell/view/ViewHistory.h"

namespace shell {

// Iterations a view of a minibrot of period p asks for at least: p times this (the pixels
// around it escape after so many of its periods), within what Max Iteration holds.
inline constexpr std::int64_t kIterationsPerPeriod = 32;

// The view framing the minibrot nearest the plane point of pixel (px, py) of the width x
// height picture of `current` (the current fractal's formula decides the power), searched in a
// disc of an eighth of the view's half height; when `current` frames that minibrot already,
// the nearest deeper one beside it. Max Iteration is raised to what the minibrot's period asks
// for. False when the formula has no minibrots, none is near or `stop` asked to give up
// (FindMinibrot). `minibrot`, when given, gets what the search found.
bool MinibrotViewNear(const PlaneView& current, int px, int py, int width, int height,
                      PlaneView& found, engine::Minibrot* minibrot = nullptr,
                      const std::function<bool()>& stop = {});

// The views' N key: MinibrotViewNear from the current values, pixel (px, py) of the width x
// height picture. False when none is found: the bell rings, but for a long search stopped at
// Esc (the view stays). The search counts as busy as a drawing does (a key script then hands
// over only keys marked to come at once).
bool MinibrotViewAtPixel(int px, int py, int width, int height, PlaneView& found) noexcept;

}  // namespace shell
