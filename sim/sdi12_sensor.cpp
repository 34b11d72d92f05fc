/*
 * Answers one SDI-12 command for the simulated sensor, returning the whole reply or an empty
 * string when the sensor stays silent. The address and calibration live in the caller's settings
 * map, so an address change or a stored calibration is seen by every later call on that map.
 */
#include "sim/sdi12_sensor.h"

#include <cctype>

namespace vorobsl::sim {

namespace {

constexpr const char* kCalibrationFrom = "121";  // sensors before 1.21 keep no calibration
constexpr size_t kCalibrationMax = 64;

bool PrintableText(std::string_view text) {
  for (char c : text) {
    if (!std::isprint(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// The sensor's address, the text, CR LF.
std::string Reply(const std::string& address, std::string_view text) {
  std::string reply = address;
  reply.append(text);
  reply.append("\r\n");
  return reply;
}

}  // namespace

std::string SensorAnswer(SimSettings* settings, const std::string& versionDigits,
                         std::string_view command) {
  // operator[] creates the key when it is absent, and any value that is not exactly one character
  // is reset to "0", so address[0] below always exists.
  std::string& address = (*settings)[kSensorAddressKey];
  if (address.size() != 1) address.assign(1, '0');
  if (command.size() < 2 || command.back() != '!') return "";
  if (command[0] != '?' && command[0] != address[0]) return "";
  const std::string_view body = command.substr(1, command.size() - 2);

  if (body.empty()) return Reply(address, "");
  if (body == "I") return Reply(address, "13HALVERN SOLUTE" + versionDigits + "TE4117");
  if (body.size() == 2 && body[0] == 'A') {
    if (!std::isalnum(static_cast<unsigned char>(body[1]))) return "";
    address = std::string(1, body[1]);
    // The address is stored before the reply is built, so "0A5!" is answered "5" CR LF, from the
    // new address.
    return Reply(address, "");
  }
  std::string& calibration = (*settings)[kSensorCalibrationKey];
  if (body == "X4") {
    // Three-digit strings compare character by character: "120" sorts before "121", so such a
    // sensor replies with its address alone.
    if (versionDigits < kCalibrationFrom) return Reply(address, "");
    return Reply(address, " " + calibration);
  }
  if (body.starts_with("X5")) {
    const std::string_view text = body.substr(2);
    if (text.empty() || text.size() > kCalibrationMax || !PrintableText(text)) return "";
    calibration = std::string(text);
    return Reply(address, "OK");
  }
  return "";
}

}  // namespace vorobsl::sim
