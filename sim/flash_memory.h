// The instrument's 64 KiB flash as its resident bootloader sees it.
//
// Map: 0x1000..0x10FF two 128-byte information segments; 0x1100..0xF9FF the
// application (the first main segment ends at 0x11FF, the others are 512-byte
// segments on 512-byte boundaries); 0xFA00..0xFDFF the bootloader itself,
// never erased or written; 0xFE00..0xFFFF the top segment with the image's
// identity data and the interrupt vectors. Below 0x1000 there is no flash.
//
// Like real flash, programming only turns bits from 1 to 0: a write that needs
// a 0 to become 1 (flash that was not erased) is refused whole. Erasing any
// application segment also erases the top segment when it is not blank, so
// old vectors never point into erased code: an update that stops half way
// leaves an instrument that restarts into its bootloader.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "firmware/identity_block.h"

namespace vorobsl::sim {

inline constexpr uint32_t kInfoStart = 0x1000;
inline constexpr uint32_t kApplicationStart = 0x1100;
inline constexpr uint32_t kBootloaderStart = 0xFA00;
inline constexpr uint32_t kTopSegmentStart = 0xFE00;
inline constexpr uint32_t kVectorTable = 0xFFE0;
inline constexpr uint32_t kResetVector = 0xFFFE;

class FlashMemory {
 public:
  // Erased everywhere except the bootloader area, which holds the bootloader's code.
  FlashMemory();

  const uint8_t* Data() const { return bytes_.data(); }
  uint8_t At(uint32_t address) const { return bytes_[address & 0xFFFF]; }
  // The little-endian word at address.
  uint16_t Word(uint32_t address) const;

  // Erases the segment that holds address: the number of segments erased (2
  // when the top segment went with it), 0 when there is no erasable segment there.
  int EraseSegmentAt(uint32_t address);
  // Programs count bytes from address; false, with nothing written, when the
  // range leaves flash, touches the bootloader area, or needs an erase first.
  bool Program(uint32_t address, const uint8_t* bytes, size_t count);

  // A write was refused since the application was last erased.
  bool WriteRefusedSinceErase() const { return writeRefused_; }
  void SetWriteRefusedSinceErase(bool refused) { writeRefused_ = refused; }

  // Puts bytes in place as they are, for loading saved state and factory images.
  void Load(uint32_t address, const uint8_t* bytes, size_t count);

 private:
  void Erase(uint32_t start, uint32_t end);
  bool Blank(uint32_t start, uint32_t end) const;

  std::array<uint8_t, kFlashSize> bytes_;
  bool writeRefused_ = false;
};

// What an instrument leaves the factory with: code from 0x1100, the reset
// vector pointing at it. It carries no identity block (see firmware_check.h).
void LoadFactoryImage(FlashMemory* flash);

}  // namespace vorobsl::sim
