// The resident bootloader ("VoroBSL") of every simulated instrument.
//
// Waiting for a connection it answers a carriage return with '$' and a 'P' at
// the start of a line with '#', which opens the connection. Connected, it
// takes one line at a time:
//   a good frame    'g' -> "+3+"; '@' sets the address; 'W' programs words at
//                   it (and moves it on); 'X' erases the segment holding its
//                   address; 'V' writes the 16 vectors, then the instrument
//                   restarts. Success is "+", a refusal (unknown letter, bad
//                   payload, protected or unerased flash) "?".
//   a damaged frame "-" (the checksum does not match).
//   a text line     "?": the probe "\r" and a boot request learn that a
//                   connection is active. The version query needs no
//                   checksum, so any line beginning with 'g' is answered with
//                   the version, also the firmware's "get -ver", which is how
//                   the updater recognises an active bootloader.
// Every answer ends in a carriage return.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sim/flash_memory.h"
#include "sim/sim_timing.h"

namespace vorobsl::sim {

inline constexpr int kBootloaderVersion = 3;

struct BootReply {
  std::string text;
  uint32_t workMs = 0;   // erasing or programming before the answer
  bool restart = false;  // the vectors are written: restart into the new firmware
};

class Bootloader {
 public:
  Bootloader(FlashMemory* flash, const SimTiming* timing) : flash_(flash), timing_(timing) {}

  // One byte while waiting for a connection (lineStart: no other byte since
  // the last carriage return): the answer, if any; connect is set when the
  // byte opened the connection.
  std::string WaitingByte(char c, bool lineStart, bool* connect);
  // One line of an open connection, without its carriage return.
  BootReply HandleLine(std::string_view line);
  // Forgets the address (a new connection, a restart).
  void Reset();

 private:
  BootReply Program(std::string_view payload);
  BootReply Erase(std::string_view payload);
  BootReply WriteVectors(std::string_view payload);

  FlashMemory* flash_;
  const SimTiming* timing_;
  bool addressSet_ = false;
  uint32_t address_ = 0;
};

}  // namespace vorobsl::sim
