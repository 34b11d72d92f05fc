/*
 * Builds the bootloader host from a firmware record: it allocates the two frame buffers and a
 * private copy of the image text, and copies the title, version, model and vectors. It then checks
 * the text against its recorded length and signed character sum, leaving the outcome in
 * constructorError. The destructor closes the port through BSLDisconnect.
 */
#include "bootloader/voro_bsl_host.h"

#include <cstring>
#include <new>

#include "host/result_codes.h"

namespace vorobsl {

namespace {

// Each character counts as a signed char, so the characters 'A' (65) and a 0xFF byte (-1) sum to
// 64.
int32_t SignedSum(const char* text, size_t length) {
  int32_t sum = 0;
  for (size_t i = 0; i < length; ++i)
    sum += static_cast<signed char>(text[i]);
  return sum;
}

}  // namespace

VoroBSLHost::VoroBSLHost(const VoroLog& hostLog, EngineContext& context,
                         const BuiltinFirmware& firmware)
    : port(hostLog, context), log(hostLog) {
  // Both buffers are zero-filled; nothrow leaves a null pointer on failure, and that is checked
  // below.
  commandBuffer.reset(new (std::nothrow) char[kBslBufferSize]());
  dataBuffer.reset(new (std::nothrow) char[kBslBufferSize]());
  // At most kImageTitleSize - 1 characters are copied, and the last byte keeps its zero from the
  // member initialiser, so title stays terminated even for a longer source.
  std::strncpy(title, firmware.title, kImageTitleSize - 1);
  version = firmware.version;
  modelIndex = firmware.modelIndex;
  std::memcpy(vectors, firmware.vectors, sizeof vectors);
  // One extra zeroed character past the text.
  image.reset(new (std::nothrow) char[firmware.textLength + 1]());
  if (!commandBuffer || !dataBuffer || !image) {
    constructorError = kOutOfMemory;
    return;
  }
  std::memcpy(image.get(), firmware.text, firmware.textLength);
  imageLength = firmware.textLength;
  if (firmware.textLength != firmware.checkLength ||
      SignedSum(firmware.text, firmware.textLength) != firmware.checkSum) {
    constructorError = kImageCorrupt;
  }
}

VoroBSLHost::~VoroBSLHost() {
  BSLDisconnect(this);
}

int BSLDisconnect(VoroBSLHost* host) {
  if (!host->connected) return 0;
  const int r = VSClose(&host->port);
  // Cleared before the pause, so a second call returns 0 without closing again.
  host->connected = false;
  EnginePause(host->port.context, 100);
  return r;
}

}  // namespace vorobsl
