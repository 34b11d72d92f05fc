#include "bootloader/image_layout.h"

#include <gtest/gtest.h>

#include <string>

#include "firmware/builtin_firmware.h"

namespace vorobsl {
namespace {

// A section of count bytes at address, as the image text holds it.
std::string Section(const char* address, size_t count) {
  return std::string("@") + address + std::string(count * 2, 'A');
}

TEST(ImageLayoutTest, SectionsMustLieWhereAnUpdateWrites) {
  struct Case {
    const char* name;
    std::string image;
    SectionPlace place;
    uint32_t first;
    uint32_t last;
  };
  const Case cases[] = {
      {"code and the block above the loader", Section("1000", 16) + Section("FE00", 0x1E0),
       SectionPlace::kInside, 0, 0},
      {"below the flash", Section("C000", 4) + Section("0800", 16), SectionPlace::kBelowFlash,
       0x0800, 0x080F},
      {"into the loader", Section("F900", 0x101), SectionPlace::kIntoBootloader, 0xF900, 0xFA00},
      {"into the vectors", Section("FE00", 0x1E1), SectionPlace::kIntoVectors, 0xFE00, 0xFFE0},
      {"past the flash", Section("FF00", 0x200), SectionPlace::kPastFlash, 0xFF00, 0x100FF},
      // Flash takes the same bits twice, and 0xFF (an odd section's pad byte) changes none.
      {"over an earlier section with the same bytes", Section("1100", 4) + Section("1102", 4),
       SectionPlace::kInside, 0, 0},
      {"over an odd section's pad byte", "@1100FF11@11010022", SectionPlace::kInside, 0, 0},
      {"over an earlier section with other bytes", "@110022114433@1102AA55",
       SectionPlace::kOverEarlier, 0x1102, 0x1103},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SectionFit fit = CheckImageSections(c.image.data(), c.image.size());
    EXPECT_EQ(fit.place, c.place);
    EXPECT_EQ(fit.first, c.first);
    EXPECT_EQ(fit.last, c.last);
  }
  EXPECT_EQ(CheckImageSections(kBuiltinFirmware.text, kBuiltinFirmware.textLength).place,
            SectionPlace::kInside);
}

}  // namespace
}  // namespace vorobsl
