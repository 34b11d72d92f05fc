// VoroBSLHost: the PC side of the instrument's resident bootloader ("VoroBSL").
//
// It holds its own serial port (first member, so the serial operations work on
// it), the firmware image it will program and the buffers the bootloader
// commands are built in. The operations on it live beside this file:
// ti_txt_reader.h (loading an image), bsl_command.h (one framed command) and
// bsl_operations.h (connect, erase, program, vectors).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "firmware/builtin_firmware.h"
#include "serial/voro_serial.h"

namespace vorobsl {

class VoroLog;

inline constexpr const char* kBslModule = "VoroBSL";
inline constexpr size_t kBslBufferSize = 544;  // a 512-character frame and its envelope
inline constexpr size_t kImageTitleSize = 65;  // 64 characters and the terminator

// The application's progress function: total and done in the operation's own
// units, phase 1 while working and 2 once at the end, kind 'X' (erase) or 'W'
// (write), or kBslBootRequestNext (0 of 0, phase 1). False during phase 1
// stops the operation with kCancelled.
using BSLProgress = std::function<bool(uint32_t total, uint32_t done, int phase, char kind)>;
// Reported by BSLConnect just before its first boot request: the last moment
// the instrument still runs its own firmware.
inline constexpr char kBslBootRequestNext = 'B';

struct VoroBSLHost {
  VoroSerial port;
  int32_t bslVersion = 0;  // reported by the bootloader, set by BSLConnect

  // The firmware image: its title, version and target model as shown and
  // checked by the application, the image text (what is sent, section by
  // section) and the interrupt vectors for 0xFFE0..0xFFFE (kNoVector: none).
  char title[kImageTitleSize] = {};
  int32_t version = 0;
  uint8_t modelIndex = 0;        // row of the instrument model table, 0 when unknown
  int32_t constructorError = 0;  // 0, kOutOfMemory or kImageCorrupt
  uint32_t imageLength = 0;
  std::unique_ptr<char[]> image;  // imageLength characters, not zero-terminated
  uint32_t vectors[kVectorCount] = {};

  const VoroLog& log;      // not owned
  bool connected = false;  // BSLConnect opened the port for the bootloader commands
  bool showProgress = false;
  uint32_t retries = 0;  // attempts per command and handshake
  bool imageFromFile = false;
  std::unique_ptr<char[]> commandBuffer;  // kBslBufferSize: the outgoing frame
  std::unique_ptr<char[]> dataBuffer;     // kBslBufferSize: the payload being gathered
  BSLProgress progress;                   // empty: every report answers "keep going"

  // Starts with the given firmware (the built-in one unless a test hands in
  // another) after checking its length and sum; constructorError tells. The
  // port works in context (not owned, outlives the host).
  VoroBSLHost(const VoroLog& hostLog, EngineContext& context,
              const BuiltinFirmware& firmware = kBuiltinFirmware);
  ~VoroBSLHost();
  VoroBSLHost(const VoroBSLHost&) = delete;
  VoroBSLHost& operator=(const VoroBSLHost&) = delete;
};

// Closes the bootloader's port: VSClose's result when connected, 0 when not.
int BSLDisconnect(VoroBSLHost* host);

}  // namespace vorobsl
