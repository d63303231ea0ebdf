// The drawing's colour map: the one named in the values, when it exists and reads well.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "TempDirectory.h"
#include "engine/core/FractalParams.h"
#include "engine/draw/DrawingColourMap.h"
#include "graphics/GraphicsTestMachine.h"
#include "graphics/VesaScreen.h"
#include "platform/Machine.h"
#include "platform/VideoCard.h"

namespace {

TEST(DrawingColourMap, LoadsOnlyANamedExistingReadableMap) {
  testsupport::TempDirectory directory;
  {
    std::ofstream good("GOOD.MAP", std::ios::binary);
    good << "4 8 12\r\n";
    std::ofstream bad("BAD.MAP", std::ios::binary);
    bad << "4 8 twelve\r\n";
  }
  struct Case {
    const char* mapFile;
    bool loads;
  };
  const Case cases[] = {
      {"", false},        {"MISSING.MAP", false},
      {"BAD.MAP", false}, {".MAP", false},  // what an escaped map dialog leaves
      {"GOOD.MAP", true}, {"good.map", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("mapFile \"") + c.mapFile + "\"");
    platform::ResetMachine();
    graphics_test::StartMachine();
    platform::BiosSetVideoMode(0x13);
    engine::fractalParams.mapFile.Assign(c.mapFile);
    const std::uint64_t writes = platform::DacWriteCount();
    engine::LoadDrawingColourMap();
    const std::uint8_t* dac = platform::DacRegisters();
    if (c.loads) {
      EXPECT_EQ(dac[0], 1);
      EXPECT_EQ(dac[2], 3);
      EXPECT_EQ(dac[3 * 15], 0);  // white in the standard palette, black in the map
      EXPECT_EQ(std::memcmp(graphics::vesaScreen.palette.bytes(), dac, 768), 0);
    } else {
      EXPECT_EQ(platform::DacWriteCount(), writes);
      EXPECT_EQ(dac[3 * 15], 63);
    }
  }
  engine::fractalParams.mapFile.Assign("");
}

}  // namespace
