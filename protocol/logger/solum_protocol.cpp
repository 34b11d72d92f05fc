/*
 * Sets up a logger link, tears it down, and checks configuration changes. The constructor sets the
 * default try counts and allocates both buffers; a failed allocation is reported through status as
 * kOutOfMemory rather than stopping construction. The destructor disconnects a link whose
 * params.kind still marks it connected. ConfigureLink either copies the configuration out, or
 * checks a new one and applies it, setting the link's tries to the serial tries.
 */
#include "protocol/logger/solum_protocol.h"

#include <new>

#include "host/result_codes.h"
#include "protocol/logger/connection.h"

namespace vorobsl {

Solum_Protocol::Solum_Protocol(const VoroLog& linkLog, EngineContext& linkContext)
    : VoroSerial(linkLog, linkContext) {
  config.serialTries = kDefaultSerialTries;
  config.radioTries = kDefaultRadioTries;
  answerBuffer.reset(new (std::nothrow) char[kAnswerBufferSize]);
  readBuffer.reset(new (std::nothrow) char[kReadBufferSize]);
  if (answerBuffer) answerBuffer[0] = '\0';
  if (readBuffer) readBuffer[0] = '\0';
  if (!answerBuffer || !readBuffer) status = kOutOfMemory;
}

Solum_Protocol::~Solum_Protocol() {
  if (params.kind != kLinkNotConnected) DisconnectDevice(this);
}

int ConfigureLink(Solum_Protocol* link, LinkConfig* config, int mode) {
  if (link == nullptr || config == nullptr) return kMissingArgument;
  if (mode == 0) {
    *config = link->config;
    return 1;
  }
  if (config->serialTries > kMaximumTries || config->radioTries > kMaximumTries) {
    return kOutOfRange;
  }
  // Defaults are written into the caller's config before the trace and wait checks, so a later
  // kOutOfRange leaves them changed there while the link stays untouched.
  if (config->serialTries == 0) config->serialTries = kDefaultSerialTries;
  if (config->radioTries == 0) config->radioTries = kDefaultRadioTries;
  if (config->traceMode < 0 || config->traceMode > 3) return kOutOfRange;
  if (config->extraWaitMs > kMaximumExtraWaitMs) return kOutOfRange;
  link->config = *config;
  link->tries = config->serialTries;
  return 1;
}

}  // namespace vorobsl
