/*
 * Checks the two layout tests a loaded image must pass before an update writes it.
 * CheckImageSections walks the image text section by section and returns a SectionFit: where the
 * offending section lies, plus its first and last byte address, with zeros when everything fits.
 * CheckImageVectors checks each vector-table entry against the addresses the image text actually
 * writes. It returns a VectorFit that names the first bad entry and its target. Each test runs a
 * table of cases and then confirms the built-in firmware passes.
 */
#include "bootloader/image_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "firmware/builtin_firmware.h"

namespace vorobsl {
namespace {

// A section of count bytes at address, as the image text holds it.
std::string Section(const char* address, size_t count) {
  // Each byte takes two hex digits and there is no line break, so Section("1000", 16) gives
  // "@1000" followed by 32 'A' characters.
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
  // Expected bounds are start plus count minus one for the section at fault. For example, 0xF900 +
  // 0x101 - 1 = 0xFA00 just reaches the loader, and 0xFE00 + 0x1E1 - 1 = 0xFFE0 just reaches the
  // vectors. The first case ends at 0xFFDF, so it fits. In "below the flash" the second section is
  // reported, not the first.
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
    // Only the section at fault is reported, so a case with one bad section pins down both its
    // place and its range.
    const SectionFit fit = CheckImageSections(c.image.data(), c.image.size());
    EXPECT_EQ(fit.place, c.place);
    EXPECT_EQ(fit.first, c.first);
    EXPECT_EQ(fit.last, c.last);
  }
  EXPECT_EQ(CheckImageSections(kBuiltinFirmware.text, kBuiltinFirmware.textLength).place,
            SectionPlace::kInside);
}

TEST(ImageLayoutTest, VectorsMustStartTheImagesOwnCode) {
  const std::string code = Section("C000", 0x100);  // 0xC000..0xC0FF
  struct Case {
    const char* name;
    int index;        // the vector set (-1: none)
    uint32_t target;  // ... to this
    bool fits;
  };
  const Case cases[] = {
      {"reset into the code", -1, 0, true},
      {"an interrupt into the code", 3, 0xC0FE, true},
      {"no reset vector", 15, kNoVector, false},
      // A section @FFFF of two data bytes puts them in the reset vector.
      {"reset into nothing written", 15, 0x3412, false},
      {"reset just past the code", 15, 0xC100, false},
      {"an interrupt into erased flash", 0, 0x2000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from a table with no vectors except reset, which points at the code's
    // first word (0xC000). The case then overwrites at most one entry; -1 leaves the table as it
    // is.
    uint32_t vectors[kVectorCount];
    std::fill(std::begin(vectors), std::end(vectors), kNoVector);
    vectors[kVectorCount - 1] = 0xC000;
    if (c.index >= 0) vectors[c.index] = c.target;
    const VectorFit fit = CheckImageVectors(code.data(), code.size(), vectors);
    EXPECT_EQ(fit.fits, c.fits);
    // Index and target are checked only on failure, where the fit must name the entry that broke
    // the rule. For "reset just past the code", 0xC100 is one byte beyond 0xC0FF.
    if (!c.fits) {
      EXPECT_EQ(fit.index, c.index);
      EXPECT_EQ(fit.target, c.target);
    }
  }
  EXPECT_TRUE(CheckImageVectors(kBuiltinFirmware.text, kBuiltinFirmware.textLength,
                                kBuiltinFirmware.vectors)
                  .fits);
}

}  // namespace
}  // namespace vorobsl
