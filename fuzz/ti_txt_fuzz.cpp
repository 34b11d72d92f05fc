// The TI-TXT reader: the first byte gives the length of the file's name
// (up to 80), the name follows, the rest is the file's text. An image it
// accepts must be hexadecimal text in '@' sections, with vectors that are
// words and title, model and version in range; and when the update's checks
// let it through, the simulator's bootloader must accept every frame of it.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "bootloader/bsl_operations.h"
#include "bootloader/image_layout.h"
#include "bootloader/ti_txt_reader.h"
#include "bootloader/voro_bsl_host.h"
#include "firmware/flash_map.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/require.h"
#include "log/voro_log.h"
#include "model/instrument_model.h"
#include "sim/instrument.h"
#include "sim/sim_model.h"
#include "sim/sim_port.h"
#include "tests/support/virtual_clock.h"

using namespace vorobsl;
using vorobsl::fuzz::Require;

namespace {

bool IsHexText(const char* text, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

// '@' and four digits opening each section, then words of four digits.
void CheckImageText(const VoroBSLHost& host) {
  const char* text = host.image.get();
  const size_t length = host.imageLength;
  size_t i = 0;
  while (i < length) {
    Require(text[i] == '@' && i + 5 <= length && IsHexText(text + i + 1, 4),
            "each section of the image starts with its address");
    i += 5;
    for (; i < length && text[i] != '@'; i += 4)
      Require(i + 4 <= length && IsHexText(text + i, 4), "the image holds whole words in hex");
  }
}

// host's ports open *plugged, which holds the line to the instrument meanwhile.
void CheckProgramming(VoroBSLHost* host, sim::SimLine** plugged) {
  const sim::SimModel& model = *sim::FindSimModel("Tz3k");
  sim::Instrument instrument(
      sim::MakeInstrumentState(model, model.version, sim::SimMode::kBootloader, false), {},
      sim::WireTiming());
  sim::SimLine line(&instrument, "", host->port.context.clock);
  *plugged = &line;
  Require(BSLConnect(host, "fuzzport", false, 3) > 0, "the bootloader connects");
  Require(BSLEraseFlash(host, kUpdateEraseFirst, kUpdateEraseEnd) > 0, "the flash is erased");
  Require(BSLSendFirmware(host) > 0, "every frame of the image is accepted");
  Require(BSLSendVectors(host) > 0, "the vectors are accepted");
  BSLDisconnect(host);
  *plugged = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput input(data, size);
  const std::string name(input.Take(input.Byte() % 81));
  testing::VirtualClock clock;
  sim::SimLine* plugged = nullptr;
  EngineContext context({&clock, [&plugged] { return plugged->MakeDevice(); }});
  VoroBSLHost host(SilentLog(), context);
  if (BSLLoadTIText(&host, input.Rest(), name.c_str()) != 1) return 0;

  CheckImageText(host);
  for (uint32_t vector : host.vectors)
    Require(vector <= 0xFFFF, "vectors are words");
  Require(std::memchr(host.title, '\0', sizeof host.title) != nullptr, "the title is terminated");
  Require(host.modelIndex < kInstrumentModelRows, "the model is a row of the table");
  Require(host.version >= 0 && host.version <= 999, "the version has three digits");
  // The update refuses, before it touches the instrument, an image without
  // code or with a section where it cannot be written.
  const bool updatable =
      host.imageLength > 0 &&
      CheckImageSections(host.image.get(), host.imageLength).place == SectionPlace::kInside;
  if (updatable) CheckProgramming(&host, &plugged);
  return 0;
}
