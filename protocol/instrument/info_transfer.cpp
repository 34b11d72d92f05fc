// GetInstInfo and SetInstInfo: a bench instrument's settings, one
// "get -x" / "set -x value" command each.
#include <algorithm>
#include <cstdio>
#include <span>

#include "host/result_codes.h"
#include "log/voro_log.h"
#include "protocol/instrument/sendable_value.h"
#include "protocol/instrument/voro_protocol.h"
#include "protocol/logger/answer_text.h"

namespace vorobsl {

namespace {

constexpr uint32_t kWriteTimeoutMs = 1000;
constexpr int kSerialNumberRetries = 4;  // after the first "get -sn" without a number

// The order in which settings are read, and the one in which they are written.
constexpr uint32_t kReadOrder[] = {
    kInfoLanguage, kInfoSerialNumber, kInfoContrast, kInfoConfig,   kInfoFvals,
    kInfoUvals,    kInfoUnits,        kInfoAdc,      kInfoInterval, kInfoAdcCal,
    kInfoWtcal,    kInfoP1offset,     kInfoAutosec,  kInfoBuild,
};
constexpr uint32_t kWriteOrder[] = {
    kInfoSerialNumber, kInfoLanguage, kInfoContrast, kInfoFvals,  kInfoConfig,
    kInfoUvals,        kInfoUnits,    kInfoAdc,      kInfoAdcCal, kInfoWtcal,
    kInfoP1offset,     kInfoAutosec,  kInfoBuild,
};

// The first setting of pending in order, or null when none is left.
const InfoSetting* NextSetting(uint32_t pending, std::span<const uint32_t> order) {
  for (uint32_t bit : order) {
    if ((pending & bit) != 0) return FindInfoSetting(bit);
  }
  return nullptr;
}

using ValueText = char[64];

int EmptySelection(const VoroLog& log, const char* operation) {
  log.Write(VoroLog::kMilestones, kProtocolModule, "%s should be called with non-zero flags",
            operation);
  return 0;
}

// The overall result: the last command's own code when only it failed.
int Outcome(const VoroLog& log, int result, int last, const char* failure) {
  if (result == 1 && last < 0) result = last;
  if (result < 0) log.Write(VoroLog::kMilestones, kProtocolModule, "%s", failure);
  return result;
}

// Stores the value of a "get" answer: it starts after the first CR (and a LF
// right behind it), or at the start when there is none. False when there is
// no number, or no character before the next CR.
bool StoreValue(const InfoSetting& setting, const char* answer, InstrumentInfo& info) {
  const char* value = AfterFirstCr(answer);
  if (value != answer && *value == '\n') ++value;
  if (setting.number != nullptr) {
    int number = 0;
    if (std::sscanf(value, "%d", &number) != 1) return false;
    info.*setting.number = number;
    return true;
  }
  const std::span<char> field = setting.text(info);
  ValueText text;
  if (CopyLine(text, std::min(field.size(), sizeof text), value) == 0) return false;
  CopyText(field.data(), field.size(), text);
  return true;
}

}  // namespace

// 1 when stored; kNotUnderstood (kEmptyName for the serial number) when the
// answer holds no value; or the transaction's code.
int Voro_protocol::ReadInstInfo(const InfoSetting& setting) {
  char command[24];
  std::snprintf(command, sizeof command, "get -%s\r", setting.word);
  char answer[64];
  size_t size = std::min(setting.answerSize, sizeof answer);
  uint32_t elapsedMs = 0;
  const size_t room = size;
  int last =
      DeviceCommand(link.get(), command, '>', setting.readTimeoutMs, answer, &size, &elapsedMs);
  const bool serialNumber = setting.bit == kInfoSerialNumber;
  // An answer that filled its room without reaching the prompt was cut off:
  // its value would come back shortened, so it counts as none read.
  if (last > 0 && size + 1 >= room && (size == 0 || answer[size - 1] != '>')) {
    log.Write(VoroLog::kErrors, kProtocolModule, "GetInstInfo: the %s answer is too long to keep",
              setting.foundName);
    last = serialNumber ? kEmptyName : kNotUnderstood;
  } else if (last > 0) {
    if (StoreValue(setting, answer, info)) {
      info.flags |= setting.bit;
      ValueText shown;
      InfoValueText(setting, info, shown);
      log.Write(VoroLog::kMilestones, kProtocolModule, "GetInstInfo found %s \"%s\" (%d ms)",
                setting.foundName, shown, static_cast<int>(elapsedMs));
      last = 1;
    } else {
      last = serialNumber ? kEmptyName : kNotUnderstood;
    }
  }
  if (serialNumber) {
    if (last == kPromptOnly) last = kEmptyName;
    // The prompt where the number should be: the instrument has none.
    if (info.sn[0] == '>') {
      info.sn[0] = '\0';
      info.flags &= ~kInfoSerialNumber;
      last = kEmptyName;
    }
  }
  return last;
}

int Voro_protocol::GetInstInfo(uint32_t selection) {
  if (selection == 0) return EmptySelection(log, "GetInstInfo");
  if (!link) return kOutOfMemory;
  info.type = kind;
  uint32_t pending = selection;
  uint32_t previous = 0;
  int last = 0;
  int result = 1;
  int snRetries = 0;
  while (pending != 0 && pending != previous) {
    previous = pending;
    if (last == kEchoedCommand || last == kNoAnswer) {
      result = last;
      break;
    }
    if (last == kEmptyName) {
      // Asked again, up to five times in all, before giving up on it.
      if (snRetries++ >= kSerialNumberRetries) {
        result = kEmptyName;
        break;
      }
      pending |= kInfoSerialNumber;
      previous |= kInfoSerialNumber;
    } else if (last < 0) {
      result = kPartlyDone;
    } else {
      snRetries = 0;
    }
    const InfoSetting* setting = NextSetting(pending, kReadOrder);
    if (setting == nullptr) continue;  // pending == previous ends the loop
    last = ReadInstInfo(*setting);
    pending &= ~setting->bit;
  }
  return Outcome(log, result, last, "GetInstInfo could not collect all settings");
}

// 1 when confirmed with "OK"; the positive byte count of an answer without
// it; kCannotWrite for a serial number the instrument refused;
// kUnsendableValue (nothing sent); or the transaction's code.
int Voro_protocol::WriteInstInfo(const InfoSetting& setting) {
  ValueText shown;
  InfoValueText(setting, info, shown);
  if (!IsSendableValue(shown)) {
    LogUnsendable("SetInstInfo", setting.setName);
    return kUnsendableValue;
  }
  char command[96];
  std::snprintf(command, sizeof command, "set -%s %s\r", setting.word, shown);
  ShortAnswer answer;
  int last = Ask(link.get(), command, '>', kWriteTimeoutMs, &answer);
  if (last > 0 && Contains(answer.text, "OK")) {
    log.Write(VoroLog::kMilestones, kProtocolModule, "SetInstInfo set %s to \"%s\" (%d ms)",
              setting.setName, shown, static_cast<int>(answer.elapsedMs));
    last = 1;
  }
  if (setting.bit == kInfoSerialNumber && last == kErrorAnswer) last = kCannotWrite;
  return last;
}

int Voro_protocol::SetInstInfo(uint32_t selection) {
  if (selection == 0) return EmptySelection(log, "SetInstInfo");
  if (!link) return kOutOfMemory;
  uint32_t pending = selection;
  uint32_t previous = 0;
  int last = 0;
  int result = 1;
  while (pending != 0) {
    if (last == kEchoedCommand || last == kRelayActive || last == kNoAnswer) {
      result = last;
      break;
    }
    if (last < 0) result = kPartlyDone;
    if (pending == previous) break;
    previous = pending;
    const InfoSetting* setting = NextSetting(pending, kWriteOrder);
    if (setting == nullptr) continue;  // only read-only bits left: pending == previous
    last = WriteInstInfo(*setting);
    pending &= ~setting->bit;
  }
  return Outcome(log, result, last, "SetInstInfo could not store all settings");
}

}  // namespace vorobsl
