/*
 * Drives a bootloader update over the host's serial port by chaining the framed commands of
 * bsl_command.h. BSLConnect opens the port and stores showProgress and retries on the host, which
 * every later operation reads, so it must run first; it reaches the bootloader through
 * BSLInvocation and then reads its version with a 'g' command. BSLEraseFlash, BSLSendFirmware and
 * BSLSendVectors each wrap their commands in Retried, report through host->progress while
 * showProgress is set, and end with one summary log line.
 */
#include "bootloader/bsl_operations.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "bootloader/bsl_command.h"
#include "bootloader/voro_bsl_host.h"
#include "firmware/flash_map.h"
#include "host/result_codes.h"
#include "log/voro_log.h"

namespace vorobsl {

namespace {

constexpr const char* kAccessWord = "ZUPH";
constexpr size_t kHandshakeAnswer = 32;
constexpr uint32_t kSegmentsPerReport = 10;
// Equal to the command's text limit, so a full 'W' frame is never refused as too long.
constexpr size_t kFrameChars = kBslMaxText;  // image characters per 'W' frame

// Up to retries attempts, stopping at the first positive result.
template <typename Step>
int Retried(const VoroBSLHost* host, Step step) {
  // With retries 0 the loop never runs and this value is returned; a zero result is not positive,
  // so it is retried like a failure.
  int result = kLastAttemptSilent;
  for (uint32_t attempt = 0; attempt < host->retries; ++attempt) {
    result = step();
    if (result > 0) break;
  }
  return result;
}

bool Report(const VoroBSLHost* host, uint32_t total, uint32_t done, int phase, char kind) {
  // Without a progress function the operation goes on; otherwise the function's answer decides,
  // false meaning stop.
  return !host->progress || host->progress(total, done, phase, kind);
}

long ElapsedSeconds(const VoroBSLHost* host, uint32_t start) {
  return static_cast<long>((host->port.context.clock.Milliseconds() - start) / 1000);
}

// Writes message, waits waitMs and reads what came, up to 31 characters, into
// answer (zero-terminated): the characters read, or the serial error.
int Exchange(VoroSerial* port, const char* message, bool purge, uint32_t waitMs,
             char (&answer)[kHandshakeAnswer]) {
  if (purge) VSPurge(port, 1);
  // Zero-filling first lets callers test answer[0] or search it with strstr even when nothing
  // arrived.
  std::memset(answer, 0, sizeof answer);
  size_t written = 0;
  int r = VSWrite(port, message, std::strlen(message), &written);
  if (r < 0) return r;
  EnginePause(port->context, waitMs);
  size_t got = 0;
  // Reading one byte short of the buffer keeps its last byte zero, so the answer is always
  // terminated.
  r = VSRead(port, answer, sizeof answer - 1, &got);
  return r < 0 ? r : static_cast<int>(got);
}

struct Attempt {
  int result;
  bool again;  // worth another attempt
};

// Boot request, probe, open: stops at the first answer that settles it.
Attempt InvocationAttempt(VoroSerial* port, const char* request) {
  char answer[kHandshakeAnswer];
  int r = Exchange(port, request, true, 1000, answer);
  if (r < 0) return {r, false};
  // The order matters: an ERROR reply is retried before the settling texts are looked for, and an
  // empty reply counts as no bootloader, worth another try, only when none of them matched.
  if (std::strstr(answer, "ERROR") != nullptr) return {kBootloaderUnexpected, true};
  if (std::strstr(answer, "VoroBSL MISSING") != nullptr) return {kNoBootloader, false};
  // The bootloader answered the boot request itself; BSLInvocation turns kBootloaderActive into
  // success.
  if (std::strstr(answer, "?\r") != nullptr) return {kBootloaderActive, false};
  if (r == 0) return {kNoBootloader, true};

  // Probe and open look only at the first character; the zero-filled answer makes an empty reply
  // fail both tests.
  r = Exchange(port, "\r", true, 100, answer);
  if (r < 0) return {r, false};
  if (answer[0] != '$') return {kNoBootloader, true};

  // Sent without a purge, unlike the two writes before it.
  r = Exchange(port, "P", false, 100, answer);
  if (r < 0) return {r, false};
  if (answer[0] != '#') return {kBootloaderUnexpected, true};
  return {1, false};
}

void LogSendFirmware(const VoroBSLHost* host, int result, uint32_t start) {
  if (result < 0) {
    host->log.Write(VoroLog::kErrors, kBslModule, "BSLSendFirmware failed with error %d (%d s)",
                    result, static_cast<int>(ElapsedSeconds(host, start)));
  } else {
    host->log.Write(VoroLog::kMilestones, kBslModule, "BSLSendFirmware successful (%d s)",
                    static_cast<int>(ElapsedSeconds(host, start)));
  }
}

}  // namespace

int BSLConnect(VoroBSLHost* host, const char* portName, bool showProgress, uint32_t retries) {
  if (portName == nullptr || portName[0] == '\0') return kMissingArgument;
  const VoroLog& log = host->log;
  host->showProgress = showProgress;
  host->retries = retries;
  int r = VSOpen(&host->port, portName, 9600);
  if (r < 0) {
    VSClose(&host->port);  // a port that opened but would not configure is let go
    log.Write(VoroLog::kErrors, kBslModule,
              "BSLConnect received error while opening serial port (%d)", r);
    return r;
  }
  host->connected = true;
  EnginePause(host->port.context, 1000);
  if (showProgress && !Report(host, 0, 0, 1, kBslBootRequestNext)) {
    BSLDisconnect(host);
    log.Write(VoroLog::kMilestones, kBslModule, "BSLConnect cancelled before the boot request");
    return kCancelled;
  }

  int result = 1;
  char answer[kBslAnswerSize];
  // Each round restarts from the boot request; a failed BSLInvocation ends the loop at once, as it
  // has used its own retries, while a failed or ERROR 'g' answer keeps that error and tries again.
  for (uint32_t attempt = 0; attempt < retries; ++attempt) {
    r = BSLInvocation(host);
    if (r < 0) {
      result = r;
      break;
    }
    uint32_t elapsedMs = 0;
    // 'g' is the one letter the text form accepts with no payload.
    r = BSLCommand(host, 'g', "", 0, '\r', answer, &elapsedMs);
    if (r < 0) {
      result = r;
      continue;
    }
    if (std::strstr(answer, "ERROR") != nullptr) {
      result = kBootloaderUnexpected;
      continue;
    }
    int bslVersion = 0;
    // An answer "+3+" gives version 3; one that does not match leaves result as the previous round
    // set it, 1 in the first round.
    if (std::sscanf(answer, "+%d+", &bslVersion) == 1) {
      host->bslVersion = bslVersion;
      result = bslVersion;
      break;
    }
  }
  // Only a negative result closes the port again; on success it stays open for the operations
  // below.
  if (result < 0) {
    BSLDisconnect(host);
    log.Write(VoroLog::kErrors, kBslModule, "BSLConnect failed to connect to device (error %d)",
              result);
  } else {
    log.Write(VoroLog::kMilestones, kBslModule,
              "BSLConnect connected to device running VoroBSL version %d", host->bslVersion);
  }
  return result;
}

int BSLInvocation(VoroBSLHost* host) {
  char request[16];
  // The request is ten characters and its terminator, inside the 16-byte buffer.
  std::snprintf(request, sizeof request, "boot %s\r", kAccessWord);
  int result = kLastAttemptSilent;
  uint32_t attempts = 0;
  // attempts counts rounds for the success log; a round ends the loop unless InvocationAttempt
  // marked its result worth another try.
  while (attempts < host->retries) {
    ++attempts;
    const Attempt attempt = InvocationAttempt(&host->port, request);
    result = attempt.result;
    if (!attempt.again) break;
  }

  const VoroLog& log = host->log;
  if (result > 0) {
    log.Write(VoroLog::kMilestones, kBslModule, "BSLInvocation successful (%d tries)",
              static_cast<int>(attempts));
  } else if (result == kBootloaderActive) {
    log.Write(VoroLog::kMilestones, kBslModule, "BSLInvocation found the VoroBSL already active");
    // A bootloader already running counts as an open connection.
    result = 1;
  } else {
    log.Write(VoroLog::kErrors, kBslModule, "BSLInvocation failed with error %d", result);
  }
  return result;
}

int BSLEraseFlash(VoroBSLHost* host, uint32_t first, uint32_t end) {
  const uint32_t start = host->port.context.clock.Milliseconds();
  // total counts main-size segments only, so it is a progress scale, not an exact count when the
  // range holds smaller information segments.
  const uint32_t total = end > first ? (end - first) / kMainSegmentSize : 0;
  uint32_t counted = 0;
  uint32_t size = kMainSegmentSize;
  int result = 1;
  char answer[kBslAnswerSize];
  for (uint32_t x = first; x < end;) {
    if (host->showProgress) {
      // counted advances only while progress is shown, so a report goes out before the 1st, 11th,
      // 21st segment and so on.
      if (counted % kSegmentsPerReport == 0 &&
          !Report(host, total, (x - first) / kMainSegmentSize, 1, 'X')) {
        result = kCancelled;
        break;
      }
      ++counted;
    }
    result = Retried(host, [&] {
      uint32_t elapsedMs = 0;
      // The one-word payload is the segment's address x.
      return BSLCommand(host, 'X', &x, 1, '\r', answer, &elapsedMs);
    });
    // The size changes after the segment at x is erased and before x moves on, so the step from
    // kInfoSegments uses kInfoSegmentSize and the step from kMainSegments returns to
    // kMainSegmentSize.
    if (x == kInfoSegments) size = kInfoSegmentSize;
    if (x == kMainSegments) size = kMainSegmentSize;
    // With 0x200-byte segments, first 0x8000 and end 0x8400 erase 0x8000, then 0x8200, where end -
    // x is 0x200, and stop; an empty range erases nothing and returns 1.
    if (result < 0 || end - x <= size) break;
    x += size;
  }
  // The final report goes out even after a cancel or an error, and its answer is ignored.
  if (host->showProgress) Report(host, total, total, 2, 'X');

  const VoroLog& log = host->log;
  if (result < 0) {
    log.Write(VoroLog::kErrors, kBslModule, "BSLEraseFlash failed with error %d (%ld s)", result,
              ElapsedSeconds(host, start));
  } else {
    log.Write(VoroLog::kMilestones, kBslModule,
              "BSLEraseFlash successful: segment %X to %X (%ld s)", first, end,
              ElapsedSeconds(host, start));
  }
  return result;
}

int BSLSendFirmware(VoroBSLHost* host) {
  const uint32_t start = host->port.context.clock.Milliseconds();
  // An image without code (a file of vectors only) is no image to send.
  if (!host->image || host->imageLength == 0) {
    LogSendFirmware(host, kMissingArgument, start);
    return kMissingArgument;
  }
  const char* image = host->image.get();
  const uint32_t length = host->imageLength;
  // Up to kFrameChars characters gather here before a 'W' frame flushes them, so dataBuffer must
  // hold that many.
  char* data = host->dataBuffer.get();
  char answer[kBslAnswerSize];
  // Every attempt resends count characters from data, so data must not change until send returns.
  auto send = [&](char letter, size_t count) {
    return Retried(host, [&] {
      uint32_t elapsedMs = 0;
      return BSLCommand(host, letter, data, count, '\r', answer, &elapsedMs);
    });
  };

  int result = 1;
  size_t pending = 0;
  uint32_t p = 0;
  // A negative result from any send ends the loop here.
  while (p < length && result >= 0) {
    // Reports only when p lands exactly on a multiple of kFrameChars.
    if (host->showProgress && p % kFrameChars == 0 && !Report(host, length, p, 1, 'W')) {
      result = kCancelled;
      break;
    }
    // A new section starts: the pending characters belong to the old address, so they go first.
    if (image[p] == '@') {
      if (pending > 0) {
        result = send('W', pending);
        if (result < 0) break;
      }
      // p < length keeps length - p - 1 from wrapping; an address cut short at the image's end is
      // sent as it is.
      const size_t address = std::min<size_t>(4, length - p - 1);
      std::memcpy(data, image + p + 1, address);
      p += static_cast<uint32_t>(1 + address);
      result = send('@', address);
      pending = 0;
    } else {
      // An '@' frame followed by 1030 data characters gives two 'W' frames of 512 here and one of
      // 6 after the loop.
      data[pending++] = image[p++];
      if (pending == kFrameChars) {
        result = send('W', pending);
        pending = 0;
      }
    }
  }
  // A zero result also keeps the last frame from being sent.
  if (pending > 0 && result > 0) result = send('W', pending);
  if (host->showProgress) Report(host, length, length, 2, 'W');
  LogSendFirmware(host, result, start);
  return result;
}

int BSLSendVectors(VoroBSLHost* host) {
  EnginePause(host->port.context, 50);
  char answer[kBslAnswerSize];
  uint32_t totalMs = 0;
  // totalMs sums every attempt, so the log shows the time of the whole retried exchange.
  const int result = Retried(host, [&] {
    uint32_t elapsedMs = 0;
    const int r = BSLCommand(host, 'V', host->vectors, kVectorCount, '+', answer, &elapsedMs);
    totalMs += elapsedMs;
    return r;
  });

  const VoroLog& log = host->log;
  if (result < 0) {
    log.Write(VoroLog::kErrors, kBslModule, "BSLSendVectors failed with error %d (%d ms)", result,
              static_cast<int>(totalMs));
  } else {
    log.Write(VoroLog::kMilestones, kBslModule, "BSLSendVectors successful (%d ms)",
              static_cast<int>(totalMs));
  }
  return result;
}

}  // namespace vorobsl
