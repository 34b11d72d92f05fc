/*
 * Connects the host's port layer to a simulated Instrument without a real serial port. SimLine
 * installs an output callback that fills its TimedInbox while the line is open, and removes that
 * callback in its destructor. Devices made by MakeDevice share the line's open flag, so one at a
 * time holds it. Bytes written at 9600 baud reach the instrument stamped with the clock's time,
 * and reads take answers from the inbox.
 */
#include "sim/sim_port.h"

#include <string_view>
#include <utility>

#include "host/result_codes.h"

namespace vorobsl::sim {

namespace {

constexpr uint32_t kInstrumentBaud = 9600;

}  // namespace

class SimLine::Device final : public PortDevice {
 public:
  explicit Device(SimLine* line) : line_(line) {}
  ~Device() override {
    if (open_) Close();
  }

  int Open(const char* name) override {
    // An empty portName_ accepts any name.
    if (!line_->portName_.empty() && line_->portName_ != name) return kPortNotFound;
    if (line_->open_) return kPortInUse;
    line_->open_ = true;
    open_ = true;
    ++line_->opens_;
    // Drops answers left over from an earlier open.
    line_->inbox_.Clear();
    line_->instrument_->PortOpened(line_->clock_.Milliseconds());
    return 1;
  }
  int Configure(uint32_t baud, ConfigureStep*) override {
    line_->baud_ = baud;
    return 1;
  }
  int Read(uint8_t* destination, size_t capacity) override {
    if (!open_) return kPortClosed;
    return static_cast<int>(line_->inbox_.Read(destination, capacity));
  }
  int Write(const uint8_t* source, size_t count) override {
    if (!open_) return kPortClosed;
    // At any other rate, including before Configure has set one, the write still reports every
    // byte sent, but the instrument hears nothing.
    if (line_->baud_ == kInstrumentBaud) {
      line_->instrument_->Receive(std::string_view(reinterpret_cast<const char*>(source), count),
                                  line_->clock_.Milliseconds());
    }
    return static_cast<int>(count);
  }
  void Purge() override { line_->inbox_.Purge(); }
  int Close() override {
    // Only the device that opened the line clears the line's open flag.
    if (!open_) return 0;
    open_ = false;
    line_->open_ = false;
    line_->inbox_.Clear();
    line_->instrument_->PortClosed(line_->clock_.Milliseconds());
    return 1;
  }
  PortId Id() const override { return 9; }

 private:
  SimLine* line_;
  bool open_ = false;
};

SimLine::SimLine(Instrument* instrument, std::string portName, HostClock& clock)
    : instrument_(instrument), clock_(clock), portName_(std::move(portName)), inbox_(clock) {
  instrument_->SetOutput([this](const SimOutput& output) {
    // Answers produced while no device holds the line open are dropped.
    if (open_) inbox_.Push(output.endMs, output.bytes);
  });
}

SimLine::~SimLine() {
  // Detaches the callback so the instrument no longer calls into this line.
  instrument_->SetOutput(nullptr);
}

std::unique_ptr<PortDevice> SimLine::MakeDevice() {
  return std::make_unique<Device>(this);
}

EngineSeams SimLine::Seams() {
  return {&clock_, [this] { return MakeDevice(); }};
}

}  // namespace vorobsl::sim
