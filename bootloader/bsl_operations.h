// The bootloader sequences of an update: start the bootloader and connect to
// it, erase the application flash, program the image, write the vectors.
//
// Each step that talks to the instrument is retried: up to host->retries
// attempts, stopping at the first positive result and keeping the last one
// (kLastAttemptSilent when retries is 0). Each operation logs one summary line
// (module "VoroBSL") and leaves the port open on failure, except BSLConnect.
#pragma once

#include <cstdint>

namespace vorobsl {

struct VoroBSLHost;

// Opens portName at 9600 baud, starts the bootloader (BSLInvocation) and asks
// for its version: the version (positive) when connected; 1 when no attempt
// yielded a version and none failed; kMissingArgument for no port name;
// kCancelled when the progress function, asked before the boot request, said
// stop; the failing step's code, the port closed again.
int BSLConnect(VoroBSLHost* host, const char* portName, bool showProgress, uint32_t retries);

// Asks the instrument's firmware to start the bootloader, then opens a
// bootloader connection: 1 when one is open (also when it already was);
// kNoBootloader, kBootloaderUnexpected, kLastAttemptSilent or a serial error.
int BSLInvocation(VoroBSLHost* host);

// Erases the flash segments from first up to end (exclusive): 512-byte
// segments, but the two 128-byte information segments at 0x1000 and 0x1080.
// Positive when every segment was erased (also when there was none);
// kCancelled when the progress function stopped it; a command's error.
int BSLEraseFlash(VoroBSLHost* host, uint32_t first, uint32_t end);

// Sends the image text: an '@' frame per section, 'W' frames of up to
// kBslMaxText (512) characters. Reports progress at every kBslMaxText
// characters of image text and once at the end. Positive when every frame was
// accepted; kMissingArgument for no image; kCancelled when the progress
// function stopped it; a command's error.
int BSLSendFirmware(VoroBSLHost* host);

// Writes the 16 interrupt vectors, which restarts the instrument: positive
// when accepted; a command's error.
int BSLSendVectors(VoroBSLHost* host);

}  // namespace vorobsl
