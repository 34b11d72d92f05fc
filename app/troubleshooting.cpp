/*
 * Keeps the table of failures a run can end in, and renders it as a Markdown page, a man page's
 * DIAGNOSTICS section and JSON. Each row has an id, its result codes, its exit status, the message
 * as shown, its cause and what to do. The rows are built once, on first use, by calling the
 * message functions (ConnectionError, LoaderError and the rest) rather than from copied text, so a
 * changed message changes every rendering with it. Words that differ from run to run become kAny,
 * either passed in or cut out afterwards by Blank, and ShownAsInTable folds each message to one
 * line.
 */
#include "app/troubleshooting.h"

#include <nlohmann/json.hpp>

#include "app/messages.h"
#include "host/result_codes.h"

namespace vorobsl {

namespace {

// Marks the words in a message that differ from run to run (a port, a file, a version). The
// Markdown and JSON keep it as written, and Roff spells it "...". In UTF-8 it is three bytes long,
// which Blank's search step relies on.
constexpr const char* kAny = "…";
// The model named in every message; the page tells readers it stands for the model of the firmware
// loaded.
constexpr const char* kModel = "Tz3k";

// What stands for a run's own words becomes "…".
std::string Blank(std::string text, const std::string& words) {
  // Each occurrence of words is replaced by kAny. The next search starts three bytes on, past the
  // "…" just written, whatever the length of words. For example, Blank("after 102, retry 102",
  // "102") gives "after …, retry …".
  for (size_t at = text.find(words); at != std::string::npos; at = text.find(words, at + 3))
    text.replace(at, words.size(), kAny);
  return text;
}

}  // namespace

// Folds a message to one line for a table cell. Only the text before its first blank line is kept,
// each line break becomes a space, and runs of spaces shrink to one; title and kind pass
// unchanged. For example, "Cannot open\n  COM5.\n\nDetails" becomes "Cannot open COM5.".
Message ShownAsInTable(const Message& message) {
  // find gives npos when there is no blank line, and substr(0, npos) then keeps the whole text.
  std::string text = message.text.substr(0, message.text.find("\n\n"));
  std::string line;
  for (char c : text) {
    if (c == '\n') c = ' ';
    // A space is dropped when the line so far already ends in one. A leading space is kept, since
    // the line is still empty.
    if (c == ' ' && !line.empty() && line.back() == ' ') continue;
    line += c;
  }
  return {message.title, line, message.kind};
}

namespace {

// For rows whose message no message function builds: the title and text are written here, and the
// kind is always an error.
Message Literal(const char* title, const std::string& text) {
  return {title, text, NoticeKind::kError};
}

// Builds the rows in the order every rendering lists them.
std::vector<TroubleRow> MakeRows() {
  // The caption and model that both the message functions and the hand-written texts below take.
  const std::string c = WindowCaption();
  const std::string m = kModel;
  // A connection message for result r, with kAny as its port. version defaults to 0, and only the
  // too-old row passes one.
  const auto connection = [&](int r, uint32_t version = 0) {
    return ShownAsInTable(ConnectionError(c, m, kAny, r, version));
  };
  // Built once with kNotSupported and an empty last argument; the erase, upload and restart rows
  // reuse the text under titles of their own.
  const std::string loaderText = ShownAsInTable(LoaderError(c, m, kNotSupported, ""))
                                     .text;  // the same for every step and code
  // The remedy shared by the erase and upload rows.
  const std::string rerun = "run the update again: it finishes the instrument from its bootloader";
  // Each row gives, in TroubleRow's field order, its id, codes, exit status, message, cause and
  // remedy. The exit status is 3 for the six rows from restore-partly to records-incomplete and 1
  // for all others. A code may appear in several rows (kCancelled in three, kSettingsFileDenied in
  // four), so rows are told apart by id, not by code. Where a message holds a value that cannot be
  // passed as kAny, it is built with a sample value, and Blank then cuts that value's text out:
  // "102", "-21", "-2", "-37", "[Error -35]" or SystemErrorText(kSettingsFileDenied).
  return {
      {"port-missing",
       {kPortNotFound},
       1,
       connection(kPortNotFound),
       "no such port: the adapter is unplugged, the name is wrong (or too long to be any "
       "port's), or a network port (`socket://`, `rfc2217://`) refused the connection or did "
       "not answer within 3 s",
       "`vorobsl ports`; plug the adapter in; check the name (`ttyUSB0`, a "
       "`/dev/serial/by-id/…` link, `COM5`, `rfc2217://host:port`)"},
      {"port-permission",
       {kPortNoPermission},
       1,
       connection(kPortNoPermission),
       "you may not open the port: on Linux serial ports belong to the `dialout` group",
       "`sudo adduser $USER dialout`, then log in again (or `newgrp dialout`)"},
      {"port-in-use",
       {kPortInUse},
       1,
       connection(kPortInUse),
       "another program holds the port (a terminal program, a modem manager, another updater), "
       "or an `rfc2217://` device server serves another client",
       "`vorobsl ports` marks it; on Linux `fuser -v /dev/ttyUSB0` names the process; close it"},
      {"port-not-serial",
       {kNotSerialPort},
       1,
       connection(kNotSerialPort),
       "the name is a file, a folder, a device without line settings (`/dev/null`), or a "
       "network name without `host:port`",
       "name the serial port"},
      {"port-out-of-resources",
       {kOutOfMemory},
       1,
       connection(kOutOfMemory),
       "the system would not open the port for want of memory or of file descriptors (too many "
       "files open in this program or in the whole system)",
       "close other programs and try again; `ulimit -n` shows the shell's limit"},
      {"server-keeps-line",
       {kServerKeepsItsLine},
       1,
       connection(kServerKeepsItsLine),
       "an `rfc2217://` server answered 9600 8N1 with another speed or framing (its "
       "configuration fixes them; the log names the speed)",
       "set the server's port to 9600 8N1, or let clients set it"},
      {"no-answer",
       {kNotListening},
       1,
       connection(kNotListening),
       "no instrument answered on the port, or none in words the updater understands: wrong "
       "port or cable, the instrument off or asleep, or a `socket://` device server busy with "
       "another client (it takes the connection and hangs up)",
       "check the cable and the port; wake the instrument; free the device server"},
      {"version-too-old",
       {kFirmwareTooOld},
       1,
       {"Connection Error", Blank(connection(kFirmwareTooOld, 102).text, "102"),
        NoticeKind::kError},
       "the instrument runs firmware too old for this updater to update (a Tz30 before 1.10)",
       "contact Halvern"},
      {"wrong-model",
       {kWrongModel},
       1,
       ShownAsInTable(WrongDevice(c, m, kAny)),
       "another model is on the port than the firmware is for (the built-in firmware is a "
       "Tz3k's)",
       "connect the right instrument, or load its firmware file (`--rep --firmware FILE`)"},
      {"newer-kept",
       {kCancelled},
       1,
       ShownAsInTable(NewerFirmwareKept(m, "")),
       "with `--yes`, an instrument on newer firmware is left as it is",
       "`--allow-older` loads the older firmware over it"},
      {"cancelled",
       {kCancelled},
       1,
       ShownAsInTable(UpdateCancelled(m)),
       "Ctrl-C (or the terminal closed) before the boot request: the instrument still runs its "
       "firmware",
       "nothing was changed; run the update again"},
      {"recovery",
       {kCancelled},
       1,
       Literal("Recovery Error", kAny),
       "with `--yes`, an instrument in its bootloader, or without its identity, that the "
       "updater cannot be sure of (the message says why)",
       "name it: `--recover-serial SN` or `--settings FILE` from `history/`"},
      {"battery",
       {kBatteryLow},
       1,
       ShownAsInTable(BatteriesTooLow()),
       "the battery is below 10 %",
       "replace the batteries"},
      {"settings-unread",
       {kNoAnswer, kLastAttemptSilent, kNotUnderstood, kEmptyName},
       1,
       ShownAsInTable(SettingsNotRetrieved(c, m)),
       "the settings could not be read before the update: the instrument stopped answering "
       "(-21, -22), gave answers not understood (-30), or has no serial number (-36, a new one); "
       "nothing was changed",
       "try again; a new instrument: `--rep` updates it without them; one whose update was cut "
       "off after its restart: `--recover-serial SN` or `--settings FILE`"},
      {"settings-not-given",
       {kPartlyDone},
       1,
       ShownAsInTable(SettingsNotGiven(c, m, kAny, "")),
       "with `--yes`, the instrument would not give the settings named; nothing was changed",
       "try again; `--allow-partial-settings` goes on without them"},
      {"settings-not-written",
       {kSettingsFileDenied},
       1,
       {"Settings Error",
        Blank(ShownAsInTable(SettingsNotWritten(c, m, kAny, kSettingsFileDenied)).text,
              SystemErrorText(kSettingsFileDenied)),
        NoticeKind::kError},
       "the settings were read but the settings file could not be written; nothing was changed",
       "make the data folder writable, or `--data-dir DIR`"},
      {"data-folder",
       {kSettingsFileDenied},
       1,
       Literal("Data Folder Error", "The " + c + " cannot keep the settings of your " + m +
                                        " in its data folder \"…\": …."),
       "the data folder cannot be written; nothing was touched",
       "make the folder writable, or `--data-dir DIR`"},
      {"journal-unwritable",
       {kSettingsFileDenied},
       1,
       Literal("Data Folder Error", "The " + c + " could not record the update of your " + m +
                                        " in its data folder \"…\": …."),
       "the journal entry could not be written before the instrument left its firmware; nothing "
       "was changed",
       "make the folder writable, or `--data-dir DIR`"},
      {"loader-unreachable",
       {kBootloaderUnexpected},
       1,
       ShownAsInTable(LoaderUnreachable(c, m)),
       "the bootloader did not answer as expected",
       "try again; over a slow network link the boot request's answer may come too late"},
      {"no-loader",
       {kNoBootloader},
       1,
       ShownAsInTable(NoWorkingLoader(m)),
       "the instrument answered the boot request as one without a working bootloader, or did "
       "not answer it",
       "contact Halvern"},
      {"erase-failed",
       {kNotSupported, kNoAnswer, kLastAttemptSilent},
       1,
       {"Firmware Erase Error", loaderText, NoticeKind::kError},
       "the bootloader refused a frame (-1) or the line died (-21, -22) while erasing; the "
       "instrument waits in its bootloader",
       rerun},
      {"upload-failed",
       {kNotSupported, kNoAnswer, kLastAttemptSilent, kMissingArgument},
       1,
       {"Firmware Upload Error", loaderText, NoticeKind::kError},
       "the bootloader refused a frame (-1) or the line died (-21, -22) while programming or "
       "restarting, the instrument waiting in its bootloader; or the firmware file holds no "
       "code (-10: nothing was changed)",
       rerun},
      {"restart-failed",
       {kBootloaderActive, kBootloaderWaiting, kNotListening, kNoAnswer},
       1,
       {"Connection Error", loaderText, NoticeKind::kError},
       "after the restart the new firmware did not answer: the instrument waits in its "
       "bootloader (-80, -81) or is silent",
       "run the update again: it programs it again"},
      {"another-model-after-restart",
       {kWrongModel},
       1,
       ShownAsInTable(AnotherAfterRestart(c, m, kAny, kAny)),
       "another model answered after the restart: another instrument plugged in, or firmware "
       "built for other hardware; nothing was given to it",
       "connect your instrument and run the update again; its settings are kept"},
      {"another-instrument",
       {kAnotherInstrument},
       1,
       ShownAsInTable(AnotherInstrumentAnswered(c, m, kAny, kAny)),
       "after the restart another instrument of the model answered (another serial number, or "
       "not the version just loaded): nothing was given to it",
       "connect the instrument that was updated and run the update again; its settings are kept "
       "(`--recover-serial SN`)"},
      {"firmware-corrupt",
       {kNotSupported, kNotUnderstood},
       1,
       ShownAsInTable(FirmwareCorrupt(m)),
       "the new firmware's own check failed (-1), or its answer was not understood (-30)",
       "run the update again; then contact Halvern"},
      {"restore-partly",
       {kPartlyDone},
       3,
       ShownAsInTable(RestoreFailed(c, m, kPartlyDone, {})),
       "the instrument refused some settings (each is listed after the message)",
       "check them; the settings file is kept for another try"},
      {"restore-failed",
       {kNoAnswer, kLastAttemptSilent},
       3,
       {"Settings Error", Blank(ShownAsInTable(RestoreFailed(c, m, kNoAnswer, {})).text, "-21"),
        NoticeKind::kError},
       "the instrument stopped answering during the restore (its power or line lost); where "
       "the update still owed it the erase of its data, the run stops here with exit status 1",
       "run the update again: it gives back the settings kept"},
      {"settings-not-held",
       {kPartlyDone},
       3,
       {"Settings Not Restored",
        Blank(ShownAsInTable(SettingsNotHeld(c, m, {}, kPartlyDone)).text, "[Error -35]"),
        NoticeKind::kError},
       "the instrument took the settings but reading them back shows some it does not hold "
       "(each is listed)",
       "check them; the settings file is kept"},
      {"settings-file-missing",
       {kSettingsFileNotFound},
       3,
       ShownAsInTable(RestoreFailed(c, m, kSettingsFileNotFound, {})),
       "the settings file saved before the update is gone",
       "give back the copy in `history/` with `--settings FILE`"},
      {"settings-file-unreadable",
       {kSettingsFileDenied, kSettingsFileBadHandle},
       3,
       ShownAsInTable(RestoreFailed(c, m, kSettingsFileDenied, {})),
       "the settings file saved before the update could not be read",
       "give back the copy in `history/` with `--settings FILE`"},
      {"records-incomplete",
       {},
       3,
       Literal("Data Folder Error", "The " + c + " updated your " + m +
                                        ", but could not record it in its data "
                                        "folder \"…\": …."),
       "the instrument was updated, but the data folder could not keep all of it (its journal "
       "entry, the removal of the settings file)",
       "make the folder writable and check the instrument's settings"},
      {"data-flash",
       {kDataFlashFail},
       1,
       ShownAsInTable(DataEraseFailed(c, m, kDataFlashFail)),
       "the data storage chip reports errors",
       "contact Halvern"},
      {"data-erase-failed",
       {kIdentityMismatch, kNotUnderstood},
       1,
       {"Data Erase Error",
        Blank(ShownAsInTable(DataEraseFailed(c, m, kIdentityMismatch)).text, "-37"),
        NoticeKind::kError},
       "the data could not be erased: the instrument's identity could not be read or is not the "
       "one connected to (-37), or its answer was not understood (-30)",
       "run the update again"},
      {"file-invalid",
       {kNotTiText},
       1,
       ShownAsInTable(FileError(c, kNotTiText, kAny)),
       "the file is no TI-TXT firmware file",
       "`vorobsl image FILE` says why"},
      {"file-folder",
       {kNotTiText},
       1,
       ShownAsInTable(FolderNotFirmware(kAny)),
       "a folder was named as the firmware file",
       "name the file"},
      {"file-unreadable",
       {-2, -13},
       1,
       {"File Error", Blank(ShownAsInTable(FileError(c, -2, kAny)).text, "-2"), NoticeKind::kError},
       "the firmware file could not be opened (-2: no such file; -13: permission denied)",
       "check the file's name and that you may read it"},
      {"image-unfit",
       {kOutOfRange},
       1,
       Literal("Firmware File Error", "The firmware \"…\" cannot be loaded: …"),
       "the image's sections or vectors lie where an update would not send them",
       "`vorobsl image FILE` says why"},
      {"serial-invalid",
       {kOutOfRange},
       1,
       Literal("Serial Number Error",
               "The new serial number \"…\" cannot be given to your " + m + ": …"),
       "`--new-serial` is no serial number the instrument takes",
       "give 1 to 15 printable "
       "characters"},
      {"bad-signature",
       {kBadSignature},
       1,
       Literal("Bad Signature", kAny),
       "the firmware file or its trusted comment was changed after signing, or its `.minisig` "
       "is no signature",
       "get the file and its signature again from Halvern; `vorobsl image FILE` shows the "
       "state"},
      {"unknown-signer",
       {kUnknownSigner},
       1,
       Literal("Unknown Signer",
               "The firmware file \"…\" is signed with the key …, which is not trusted here: …"),
       "the file is signed by a key that is not trusted",
       "use the maker's file, or add the signer's public key to the keys folder or give "
       "`--trusted-key FILE`"},
      {"unsigned-refused",
       {kUnsignedRefused},
       1,
       Literal("Unsigned Firmware",
               "The firmware file \"…\" has no signature (…), and only signed firmware may be "
               "loaded. …"),
       "no `FILE.minisig` beside the file, and `--require-signed`",
       "put the signature beside the file"},
      {"key-file",
       {kBadKeyFile},
       1,
       Literal("Key File Error", kAny),
       "a key in the keys folder or given with `--trusted-key` is no minisign public key",
       "give the `.pub` file `minisign -G` wrote, never the secret key"},
      {"program-fault",
       {kProgramFault},
       1,
       ShownAsInTable(ProgramFault(kAny, kAny)),
       "a fault in the program itself during one port's update (the other ports go on)",
       "run that port's update again; send the log (`frmMain.errors.txt`) to Halvern"},
      {"launch-error",
       {kOutOfMemory, kImageCorrupt},
       1,
       Literal("Application Launch Error", kAny),
       "the program could not start: out of memory (-60), or its built-in firmware is damaged "
       "(-101)",
       "start it again; reinstall the package"},
  };
}

std::string CodesText(const TroubleRow& row) {
  // A row without codes, like records-incomplete, shows an em dash, which the man section turns
  // into "no code".
  if (row.codes.empty()) return "—";
  std::string text;
  // Codes are joined by ", ", so {-2, -13} gives "-2, -13".
  for (int code : row.codes)
    text += (text.empty() ? "" : ", ") + std::to_string(code);
  return text;
}

std::string MessageOf(const TroubleRow& row) {
  // The title stands alone when the whole text is kAny (as for Recovery Error); otherwise the form
  // is "title: text".
  return row.shown.title + (row.shown.text == kAny ? "" : ": " + row.shown.text);
}

// A table cell: "|" would end it.
std::string Cell(const std::string& text) {
  std::string cell;
  for (char c : text)
    cell += c == '|' ? std::string("\\|") : std::string(1, c);
  return cell;
}

// roff: a backslash and a line's leading dot or quote are escaped, "…" is
// spelled out and the markdown's code marks become bold.
std::string Roff(const std::string& text) {
  std::string out;
  bool bold = false;
  for (char c : text) {
    if (c == '\\') {
      // \e prints a literal backslash.
      out += "\\e";
    } else if (c == '-') {
      // Each hyphen becomes \-, so option names such as --json come out as the minus signs a user
      // types.
      out += "\\-";
    } else if (c == '`') {
      // Backticks alternate: the first turns bold on with \fB, the next turns it back to roman
      // with \fR. So `vorobsl ports` is set in bold without its backticks.
      out += bold ? "\\fR" : "\\fB";
      bold = !bold;
    } else {
      out += c;
    }
  }
  // This runs after the escapes, so the "..." put in is never escaped. The search resumes at the
  // same place because "..." holds no "…".
  for (size_t at = out.find(kAny); at != std::string::npos; at = out.find(kAny, at))
    out.replace(at, std::string(kAny).size(), "...");
  // Only the string's first character is checked. roff reads a line beginning with "." or "'" as a
  // request, and the zero-width \& before it keeps it as text.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

}  // namespace

const std::vector<TroubleRow>& TroubleshootingRows() {
  // Built on the first call and kept for the program's life; C++ runs this initialisation once,
  // even when several threads make the first call together.
  static const std::vector<TroubleRow> rows = MakeRows();
  return rows;
}

// The whole Markdown page: a fixed introduction and table header, then one table row per entry.
std::string TroubleshootingMarkdown() {
  std::string page =
      "# Troubleshooting\n\n"
      "<!-- Made by vorobsl-make-troubleshooting from app/troubleshooting.cpp: edit that "
      "table, not this page. -->\n\n"
      "Every failure ends in one message naming the port and, where there is one, the code; "
      "the command line's last line repeats the code (\"Update failed (error -5)\", or "
      "\"Updated, but the settings were not all restored (error -35)\" with exit status 3) and "
      "`--json` gives it as `result`. The log (`frmMain.errors.txt` in the data folder, "
      "`--verbose` for every exchange) tells more. In the messages, … stands for what differs "
      "from run to run: a port, a file, a version, a list; Tz3k, the built-in firmware's model, "
      "stands for the model of the firmware loaded.\n\n"
      "| Code | Exit status | Message | Cause | What to do |\n"
      "|---|---|---|---|---|\n";
  for (const TroubleRow& row : TroubleshootingRows()) {
    // Only the message, cause and remedy go through Cell; codes and exit status hold just digits,
    // minus signs, commas or the dash.
    page += "| " + CodesText(row) + " | " + std::to_string(row.exitStatus) + " | " +
            Cell(MessageOf(row)) + " | " + Cell(row.cause) + " | " + Cell(row.remedy) + " |\n";
  }
  return page;
}

// The man page's DIAGNOSTICS section: a bracketed section name and an introduction, then one
// tagged paragraph per row.
std::string TroubleshootingManSection() {
  // The introduction is already written in roff (\- for hyphens, \fB and \fR for bold, \(lq and
  // \(rq for quotes), so it does not go through Roff.
  std::string section =
      "[DIAGNOSTICS]\n"
      "Every failure ends in one message; the last line names the code (\"Update failed "
      "(error \\-5)\"), and \\fB\\-\\-json\\fR gives it as \\fBresult\\fR. Each entry: the "
      "code(s) and exit status, the message (\\(lq...\\(rq stands for what differs from run "
      "to run), the cause and what to do.\n";
  for (const TroubleRow& row : TroubleshootingRows()) {
    // .TP takes the next line, here the .B line with the codes in bold, as the paragraph's tag.
    // The message, cause and remedy follow with .br between them, and the cause and remedy each
    // end in a full stop.
    section += ".TP\n.B " + Roff(CodesText(row) == "—" ? "no code" : CodesText(row)) +
               " (exit status " + std::to_string(row.exitStatus) + ")\n" + Roff(MessageOf(row)) +
               "\n.br\n" + Roff("Cause: " + row.cause) + ".\n.br\n" +
               Roff("What to do: " + row.remedy) + ".\n";
  }
  return section;
}

// The rows as a JSON array of objects with id, codes (an array of numbers, empty for
// records-incomplete), exitStatus, title and text; cause and remedy are left out.
std::string TroubleshootingJson() {
  nlohmann::json rows = nlohmann::json::array();
  for (const TroubleRow& row : TroubleshootingRows()) {
    rows.push_back({{"id", row.id},
                    {"codes", row.codes},
                    {"exitStatus", row.exitStatus},
                    {"title", row.shown.title},
                    {"text", row.shown.text}});
  }
  // Indented by two spaces and ended with a newline.
  return rows.dump(2) + "\n";
}

}  // namespace vorobsl
