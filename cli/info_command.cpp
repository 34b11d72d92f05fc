/*
 * Prints the info command's result. InspectPort does the connecting and identifying and returns an
 * InfoResult, which is shown either as JSON or as labelled lines. An instrument found in its
 * bootloader gets the journal's unfinished updates instead of the model, identity and battery
 * lines. The exit status is the result's own.
 */
#include "cli/info_command.h"

#include <string>

#include "app/info_document.h"
#include "app/json_report.h"
#include "app/shown_text.h"
#include "app/update_checks.h"
#include "cli/message_line.h"

namespace vorobsl::cli {

namespace {

// An identity text as shown: "none" when the instrument holds none.
std::string IdentityText(const std::string& text, bool known) {
  // Known-ness is checked first, so an identity that was never read shows "unknown" rather than
  // "none".
  if (!known) return "unknown";
  return text.empty() ? "none" : ShownText(text);
}

void PrintText(const InfoResult& result, std::ostream& out, std::ostream& err) {
  if (result.error) {
    PrintMessage(err, *result.error);
    return;
  }
  out << "Port:     " << result.portText << "\n";
  // found is made a std::string, so the comparison is by content rather than by pointer.
  if (std::string(result.found) == "bootloader") {
    out << "Found:    the firmware loader, not the firmware (an update was interrupted)\n";
    const char* label = "Journal:  ";
    for (const JournalEntry& entry : result.journal) {
      out << label << UnfinishedUpdateText(entry) << "\n";
      label = "          ";
    }
    // When no entry was printed, label is still "Journal:  ", so this line carries the heading.
    if (result.journal.empty()) out << label << "no unfinished update is recorded\n";
    for (const std::string& path : result.unreadable)
      out << "          cannot read " << path << " (passed over)\n";
    out << "Update:   " << result.verdict.text << "\n";
    return;
  }
  out << "Model:    " << result.model.modelName << "\n";
  out << "Serial:   " << IdentityText(result.serial, result.serialKnown) << "\n";
  out << "Name:     " << IdentityText(result.name, result.nameKnown) << "\n";
  out << "Firmware: " << ShownText(result.model.versionLine) << " (" << result.model.version
      << ")\n";
  out << "Battery:  ";
  // Three cases: the model gives no battery reading, a measured percentage (flagged when below
  // kLowestBattery), or a measurement that yielded no value.
  if (!result.batteryMeasured) {
    out << "not measured on this model\n";
  } else if (result.battery) {
    out << *result.battery << "%"
        << (*result.battery < kLowestBattery ? " (too low to update)" : "") << "\n";
  } else {
    out << "unknown\n";
  }
  out << "Update:   " << result.verdict.text << "\n";
}

}  // namespace

int RunInfo(const Options& options, PortSource& ports, std::ostream& out, std::ostream& err,
            const EngineSeams& seams) {
  const InfoResult result =
      InspectPort(options.port, options.dataDir, options.verbose, ports, seams);
  if (options.json) {
    // Under --json an error still goes to err as one line, while the document goes to out.
    if (result.error) PrintMessage(err, *result.error);
    PrintJson(InfoJson(result), out);
  } else {
    PrintText(result, out, err);
  }
  return result.exitStatus;
}

}  // namespace vorobsl::cli
