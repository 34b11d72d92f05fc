// Result codes shared by every layer of the engine.
//
// Every operation returns a signed 32-bit integer: positive is success (1, a
// count, a version or a character), 0 a neutral outcome the operation defines,
// negative an error. Operating-system errors are passed up negated; the codes
// below are the system's own. The numbers are part of the product: messages
// quote them and callers compare against them, so never renumber.
#pragma once

namespace vorobsl {

// Generic refusals.
inline constexpr int kNotSupported = -1;      // capability missing; nothing obtained; rejected
inline constexpr int kPortNotFound = -2;      // the port does not exist
inline constexpr int kPortNoPermission = -4;  // the port exists but this user may not open it
inline constexpr int kPortInUse = -5;         // another program or record holds the port
// The system refused the port for a reason with no code of its own: a
// directory, a file, a device without serial line settings (/dev/null).
inline constexpr int kNotSerialPort = -140;
// A serial device server (RFC 2217) answered a line setting with another:
// its port keeps a speed or framing of its own configuration.
inline constexpr int kServerKeepsItsLine = -141;
inline constexpr int kNoPortName = -6;  // baud change on a record that was never named
inline constexpr int kMissingArgument = -10;
inline constexpr int kOutOfRange = -11;   // value, mode or length out of range
inline constexpr int kCannotWrite = -12;  // traits; serial number refused
inline constexpr int kUnsupportedKind = -13;
// A value holding a control character is never sent: it could end the command
// early and make the rest a second command.
inline constexpr int kUnsendableValue = kOutOfRange;

// Talking to an instrument.
inline constexpr int kNotListening = -20;       // nothing is listening
inline constexpr int kNoAnswer = -21;           // no answer on any attempt; port closed
inline constexpr int kPortClosed = kNoAnswer;   // the serial layer's name for the same code
inline constexpr int kLastAttemptSilent = -22;  // the last attempt got no answer
inline constexpr int kNoRadioTraits = -23;      // no radio by the traits; no AT command mode
inline constexpr int kLoginRefused = -25;
inline constexpr int kNotUnderstood = -30;  // answer not understood; unknown model; other file type
inline constexpr int kPromptOnly = -31;     // the logger answered only with its prompt
inline constexpr int kEchoedCommand = -32;  // broken device or active relay
inline constexpr int kRelayActive = -33;
inline constexpr int kErrorAnswer = -34;  // "ERROR", "Unsupported" or "?"
inline constexpr int kPartlyDone = -35;
inline constexpr int kEmptyName = -36;  // empty name answer; no serial number
inline constexpr int kIdentityMismatch = -37;
inline constexpr int kCancelled = -40;
inline constexpr int kNoRadio = -45;

// Device names.
inline constexpr int kNameBadCharacter = -50;
inline constexpr int kNameForbiddenPunctuation = -51;
inline constexpr int kNameReserved = -52;
inline constexpr int kNameEmpty = -53;
inline constexpr int kNameTooLong = -54;

inline constexpr int kOutOfMemory = -60;  // also: no read buffer
inline constexpr int kDataFlashFail = -65;

// The resident bootloader answered instead of the firmware.
inline constexpr int kBootloaderActive = -80;
inline constexpr int kBootloaderWaiting = -81;

// Firmware images and settings files.
inline constexpr int kNotTiText = -100;
inline constexpr int kImageCorrupt = -101;
inline constexpr int kSettingsFileNotFound = -102;
// A firmware file's signature: the file or its trusted comment is not what
// was signed, or its signature file is none; signed by a key not trusted.
inline constexpr int kBadSignature = -103;
inline constexpr int kUnknownSigner = -104;
inline constexpr int kSettingsFileDenied = -105;
inline constexpr int kSettingsFileBadHandle = -106;
// A firmware file without a signature where one is required; a trusted key's
// file that holds no minisign public key.
inline constexpr int kUnsignedRefused = -107;
inline constexpr int kBadKeyFile = -108;

// Bootloader and update workflow.
inline constexpr int kBootloaderUnexpected = -110;
inline constexpr int kNoBootloader = -112;
inline constexpr int kFirmwareTooOld = -120;
inline constexpr int kWrongModel = -121;
// After its restart another instrument of the model answers (its own serial
// number, or not the firmware just written): nothing of the first is given to it.
inline constexpr int kAnotherInstrument = -122;
inline constexpr int kBatteryLow = -130;
// An update among several stopped on a fault of the program itself (an
// exception); the others went on.
inline constexpr int kProgramFault = -150;

}  // namespace vorobsl
