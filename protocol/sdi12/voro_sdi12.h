// VoroSDI12: SDI-12 commands to a digital sensor, relayed by the SDI-12 comm
// device on the logger link's serial port.
//
// The comm device puts what we write on the SDI-12 bus and hands back the
// sensor's reply, which ends in CR LF. Every command addresses the wildcard
// "?", so the one sensor on the bus answers whatever its address.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorobsl {

class VoroLog;
struct Solum_Protocol;

inline constexpr const char* kSdiModule = "VoroSDI12";
inline constexpr size_t kSdiAnswerMax = 128;    // bytes of one reply kept
inline constexpr size_t kSdiIdentitySize = 37;  // 36 characters and the terminator
inline constexpr size_t kSdiCalibrationSize = 66;
inline constexpr size_t kSdiCalibrationMax = 64;  // characters of calibration kept
inline constexpr uint32_t kSdiFirstCalibratedVersion = 121;

class VoroSDI12 {
 public:
  // Neither pointer is owned; link is the port shared with the logger protocol.
  VoroSDI12(const VoroLog& sdiLog, Solum_Protocol* sdiLink);
  VoroSDI12(const VoroSDI12&) = delete;
  VoroSDI12& operator=(const VoroSDI12&) = delete;

  // Sends command after the "|" lead-in and reads the reply. When nothing
  // answers, an address query checks that a sensor is on the bus and the
  // command goes out once more. answer/capacity: the caller's buffer and its
  // size (null or 0: no copy); capacity returns the copied length. elapsedMs:
  // the whole exchange. The reply's length; kNoAnswer when the address query
  // went unanswered too; kLastAttemptSilent when the repeated command did; or
  // the serial layer's code (the caller's buffer is then emptied).
  int SDISendCommand(const char* command, char* answer, size_t* capacity, uint32_t* elapsedMs);

  // "?I!": address, identity and version. The version (0 or more) or a negative code.
  int SDIGetSensorVersion();
  // "?A<c>!": 1 when the sensor answered with the new address, kNotUnderstood
  // when not, or a negative code. The stored address is left alone.
  int SDISetSensorAddress(char newAddress);
  // "?X4!" into calibration: 1; 0 (nothing sent) for sensors below version
  // 1.21; or a negative code.
  int SDIGetSensorCalibration();
  // "?X5<text>!" with text, or the stored calibration when text is null: 1
  // when the sensor answered "OK", 0 when there is nothing to send,
  // kNotUnderstood, kOutOfRange for a text longer than a calibration, or a
  // negative code.
  int SDISetSensorCalibration(const char* text);
  // The version, then the calibration: 1 or the first negative code.
  int SDIGetSensorSettings();

  char address = '0';
  char identity[kSdiIdentitySize] = {};  // vendor, model, version and the rest of "?I!"
  char calibration[kSdiCalibrationSize] = {};
  uint32_t version = 0;  // three digits, 121 for 1.21
  const VoroLog& log;
  Solum_Protocol* link;
  char answer[kSdiAnswerMax + 1] = {};  // the last raw reply

 private:
  // Whether SendOnce logs what it sent: the address query of the recovery
  // goes out unlogged, so the log shows the command and its repetition only.
  enum class SentLine { kLogged, kUnlogged };
  int SendOnce(const char* command, uint32_t timeoutMs, SentLine sentLine, size_t* received);
  int Send(const char* command, char (&reply)[kSdiAnswerMax]);
  void Log(const char* format, ...) const __attribute__((format(gnu_printf, 2, 3)));
};

}  // namespace vorobsl
