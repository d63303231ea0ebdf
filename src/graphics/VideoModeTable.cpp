#include "graphics/VideoModeTable.h"

namespace graphics {

// modeNumber, width, height, bitsPerPixel, videoMemoryKB. Row 14 holds 1024 KB, not the 2048 of
// row 9; the column only estimates the card's memory.
const std::array<VideoMode, kVideoModeCount> kVideoModeTable = {{
    {0x013, 320, 200, 8, 256},     {0x101, 640, 480, 8, 512},     {0x103, 800, 600, 8, 512},
    {0x105, 1024, 768, 8, 1024},   {0x107, 1280, 1024, 8, 2048},  {0x10D, 320, 200, 15, 1024},
    {0x110, 640, 480, 15, 1024},   {0x113, 800, 600, 15, 1024},   {0x116, 1024, 768, 15, 2048},
    {0x119, 1280, 1024, 15, 4096}, {0x10E, 320, 200, 16, 1024},   {0x111, 640, 480, 16, 1024},
    {0x114, 800, 600, 16, 1024},   {0x117, 1024, 768, 16, 1024},  {0x11A, 1280, 1024, 16, 4096},
    {0x10F, 320, 200, 24, 1024},   {0x112, 640, 480, 24, 1024},   {0x115, 800, 600, 24, 2048},
    {0x118, 1024, 768, 24, 4096},  {0x11B, 1280, 1024, 24, 4096},
}};

}  // namespace graphics
