// The identity block our firmware images carry, so an instrument (or its
// stand-in) can tell which firmware its flash holds and whether every byte of
// it arrived: a lost or damaged frame shows up as a CRC mismatch.
//
// Layout, 22 bytes, little-endian words:
//   0  "VFWID1"   magic, long enough that code never holds it by chance
//   6  model code, 8 bytes, NUL-padded ("TZ3K"; "Solum-TE", the longest, fills it)
//   14 version    major*100 + minor*10 + revision (2.04 is 204)
//   16 start      first address of the code the CRC covers
//   18 length     bytes of code covered, from start
//   20 crc        CRC-16/CCITT-FALSE over the code range, then over bytes 0..19
//                 of this block
// Flash that was never written reads as 0xFF and is covered like any other byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vorobsl {

inline constexpr size_t kIdentityBlockSize = 22;
inline constexpr size_t kIdentityCodeSize = 8;
inline constexpr char kIdentityMagic[6] = {'V', 'F', 'W', 'I', 'D', '1'};
inline constexpr size_t kFlashSize = 0x10000;

struct FirmwareIdentity {
  std::string line;  // the identification line the firmware answers with: "TZ3K 2.04"
  uint16_t start = 0;
  uint16_t length = 0;
  uint16_t crc = 0;
};

// CRC-16/CCITT-FALSE (polynomial 0x1021, no reflection), continued from crc.
uint16_t Crc16Ccitt(const uint8_t* data, size_t count, uint16_t crc = 0xFFFF);

// The block for code at flash[start .. start+length) of a 64 KiB flash image,
// identifying as line ("CODE X.YZ"; the code is cut to 8 characters, a line
// without a version gets 0.00).
std::array<uint8_t, kIdentityBlockSize> MakeIdentityBlock(const uint8_t* flash,
                                                          const std::string& line, uint16_t start,
                                                          uint16_t length);

// Looks for a block in flash[from .. to) whose CRC matches the flash around it.
// True with identity filled when one is found.
bool FindIdentityBlock(const uint8_t* flash, size_t from, size_t to, FirmwareIdentity* identity);

}  // namespace vorobsl
