/*
 * Drives one bootloader session for the fuzzer. After a successful connect it erases, sends
 * firmware and sends vectors as the bits of steps choose, in that order, and it disconnects in
 * every case.
 */
#include "bootloader/bsl_operations.h"
#include "bootloader/voro_bsl_host.h"
#include "firmware/flash_map.h"
#include "fuzz/sessions.h"
#include "log/voro_log.h"

namespace vorobsl::fuzz {

void RunBootloaderSession(EngineContext& context, uint8_t steps) {
  VoroBSLHost host(SilentLog(), context);
  if (BSLConnect(&host, kFuzzPortName, true, 3) > 0) {
    if (steps & 0x01) BSLEraseFlash(&host, kUpdateEraseFirst, kUpdateEraseEnd);
    if (steps & 0x02) BSLSendFirmware(&host);
    if (steps & 0x04) BSLSendVectors(&host);
  }
  BSLDisconnect(&host);
}

}  // namespace vorobsl::fuzz
