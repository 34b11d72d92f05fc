// The text commands of the instruments' application firmware.
//
// One line arrives (without its carriage return) and one answer goes back.
// Answers are the firmware's: a line end, the text, a line end and the prompt
// ">" — CR for the loggers and the comm device, CR LF for the bench
// instruments (whose identification line, shared with the loggers' command
// set, still ends in CR alone). Nothing is echoed unless the echo fault says so.
//   get -ver             the identification line ("TZ3K 2.04"); older Tz3 firmware: "ERROR"
//   show                 older Tz3 firmware: "ID:", "Version:", "Radio:", "Wake:",
//                        "Resets:" lines
//   get -batt            the battery charge in percent
//   get -KEY / set -KEY V  the model's settings (sim_model.h): "set" is confirmed
//                        with "OK" (older firmware: the bare prompt); a value
//                        that breaks its rule gets "ERROR", an unknown or
//                        read-only setting "Unsupported" ("ERROR" on older firmware)
//   post, post -init     "Code Good!" or "Code Corrupt!" (firmware_check.h)
//   yes                  erases the stored measurements: "OK" ("OK!" on older firmware)
//   login *4827, logout  the service login of the models that need it; their
//                        "set" and "yes" are refused with "ERROR" until it is given
//   boot ZUPH            starts the bootloader, answering "Starting VoroBSL";
//                        another access word gets "ERROR"
//   anything else        "ERROR"; an empty line gets the prompt alone
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sim/firmware_check.h"
#include "sim/sim_faults.h"
#include "sim/sim_model.h"
#include "sim/sim_timing.h"

namespace vorobsl::sim {

// What a command may read and change in the instrument.
struct FirmwareContext {
  const SimModel& model;
  const FirmwareVerdict& firmware;
  const FaultSet& faults;
  const SimTiming& timing;
  SimSettings& settings;
  uint32_t& records;  // stored measurements
  bool& loggedIn;     // the service login of this connection
  int battery;        // percent
};

struct CommandReply {
  std::string text;  // empty: the instrument says nothing
  uint32_t workMs = 0;
  bool enterBootloader = false;
};

CommandReply InterpretCommand(FirmwareContext& context, std::string_view line);

// True when value keeps spec's rule: what "set -KEY value" takes.
bool ValidValue(const SettingSpec& spec, std::string_view value);

}  // namespace vorobsl::sim
