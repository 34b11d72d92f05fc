#include "protocol/logger/solum_protocol.h"

#include <new>

#include "host/result_codes.h"
#include "protocol/logger/connection.h"

namespace vorobsl {

Solum_Protocol::Solum_Protocol(const VoroLog& linkLog) : VoroSerial(linkLog) {
  config.serialTries = kDefaultSerialTries;
  config.radioTries = kDefaultRadioTries;
  answerBuffer.reset(new (std::nothrow) char[kAnswerBufferSize]);
  waitBuffer.reset(new (std::nothrow) char[kReadBufferSize]);
  if (answerBuffer) answerBuffer[0] = '\0';
  if (waitBuffer) {
    waitBuffer[0] = '\0';
    readBuffer = waitBuffer.get();  // lent: ownsReadBuffer stays false, so VSClose keeps it
  }
  if (!answerBuffer || !waitBuffer) status = kOutOfMemory;
}

Solum_Protocol::~Solum_Protocol() {
  if (params.kind != kLinkNotConnected) DisconnectDevice(this);
  // The head outlives this body by a moment; it must not see the buffer we free.
  if (readBuffer == waitBuffer.get()) readBuffer = nullptr;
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
  if (config->serialTries == 0) config->serialTries = kDefaultSerialTries;
  if (config->radioTries == 0) config->radioTries = kDefaultRadioTries;
  if (config->traceMode < 0 || config->traceMode > 3) return kOutOfRange;
  if (config->extraWaitMs > kMaximumExtraWaitMs) return kOutOfRange;
  link->config = *config;
  link->tries = config->serialTries;
  return 1;
}

}  // namespace vorobsl
