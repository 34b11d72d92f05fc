// Voro_protocol: the one object through which the update sequence talks to an
// instrument, whatever its kind.
//
// It owns the logger link (Solum_Protocol) and the SDI-12 layer on the same
// port, remembers which instrument is connected, and keeps the settings read
// from it so they can be written back once its firmware has been replaced.
// Every operation dispatches on the instrument's family (model/instrument_model.h)
// and logs under "Voro_protocol". The operations live beside this file:
// voro_protocol.cpp (connect, disconnect), instrument_checks.cpp (firmware,
// battery, clock, data erase), info_transfer.cpp (bench-instrument settings),
// info_file.cpp (the settings file) and save_restore.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/disk_steps.h"
#include "model/instrument_model.h"
#include "protocol/instrument/instrument_info.h"
#include "protocol/instrument/setting_difference.h"
#include "protocol/logger/device_command.h"
#include "protocol/logger/logger_settings.h"
#include "protocol/logger/solum_protocol.h"
#include "protocol/sdi12/voro_sdi12.h"

namespace vorobsl {

class VoroLog;

inline constexpr const char* kProtocolModule = "Voro_protocol";

// The answer of one instrument command: one value or a short confirmation.
using ShortAnswer = CommandAnswer<32>;

class Voro_protocol {
 public:
  // A failed allocation leaves link or sdi null; the operations then answer
  // kOutOfMemory. The link works in context (not owned, outlives the protocol).
  Voro_protocol(const VoroLog& protocolLog, EngineContext& context);
  ~Voro_protocol();
  Voro_protocol(const Voro_protocol&) = delete;
  Voro_protocol& operator=(const Voro_protocol&) = delete;

  // Opens portName, identifies the instrument into *modelRecord and, for the
  // models that need it, sends the service login. baudSelector: the baud code
  // of the connection request (2); attempts: tries per command (3).
  // 1, or the login's positive byte count when its answer lacks "OK";
  // kMissingArgument; kOutOfRange for a port name too long for the link;
  // kFirmwareTooOld for firmware too old or a device not understood;
  // kNotListening; kBootloaderActive / kBootloaderWaiting; kLoginRefused; or
  // the connect's code.
  int VPConnect(const char* portName, int8_t baudSelector, uint32_t attempts,
                InstrumentModel* modelRecord);
  // Logs out (service-login models) and closes the port: DisconnectDevice's result.
  int VPDisconnect();

  // Before an update: forgets the settings read from an earlier instrument, so
  // none of them can reach this one.
  void ForgetInstrument();

  // "post" or "post -init": 1 good code; kNotSupported corrupt code;
  // kNotUnderstood; or the transaction's code.
  int VPCheckFirmware(uint8_t postInit);
  // 1; kDataFlashFail; kNotUnderstood; kUnsupportedKind for kinds without a
  // data erase; or the transaction's or EraseData's code.
  int VPEraseData();
  // 1 with *percent filled; kNotUnderstood (percent unchanged); the
  // transaction's code (percent -1); kMissingArgument.
  int VPCheckBattery(int32_t* percent);
  // Sets the instrument's clock to local time. kUnsupportedKind for models
  // whose clock is not set; the Isotherm VX's transaction result; or
  // DeviceTime's.
  int VPSetTime();

  // Reads the settings of the connected kind into memory and writes them to
  // path. 1; kPartlyDone when the instrument would not give some settings
  // (refusedMask names them: asked, and refused, garbled or unanswered) —
  // what it gave is written all the same; kEmptyName for an uninitialized
  // logger; kUnsupportedKind; or the read's or the file's code. A setting the
  // kind does not have by its capabilities is no refusal: it is not asked.
  int VPSaveInfo(const char* path);
  // The settings in mask, named as in the settings file: "padc, wake".
  std::string SettingNames(uint32_t mask) const;
  // The serial number the instrument holds now, read aside: the settings kept
  // for the restore stay as they are. Empty when it holds none, cannot say,
  // or its kind keeps none (then nothing is asked).
  std::string VPReadSerialNumber();
  // Reads the instrument's serial number (and a logger's name) into memory,
  // changing nothing: for an instrument an update leaves as it is. The
  // read's code; kUnsupportedKind for kinds without settings.
  int VPReadIdentity();
  // Writes the settings back: those in memory, or path's when there are none.
  // newSerial (null: none) replaces the serial number. The write-back's
  // result (kPartlyDone when some settings failed); kUnsendableValue for a
  // serial number holding a control character (nothing sent); or the file's code.
  int VPRestoreInfo(const char* path, const char* newSerial);
  // After VPRestoreInfo: reads the restored settings back and lists in
  // differences each one the instrument does not hold as written (also
  // logged). 1 all held; kPartlyDone some not; kOutOfMemory; kUnsupportedKind.
  // The settings in memory stay as they were.
  int VPVerifyInfo(std::vector<SettingDifference>* differences);
  // For an instrument whose settings could not be saved: the next
  // VPRestoreInfo writes its new serial number and nothing else.
  void KeepOnlySerialNumber();

  // Bench instruments: reads the settings selected (kInfoSerialNumber ...)
  // into info. 1; 0 for an empty selection; kEmptyName when the instrument
  // has no serial number; kPartlyDone; or the one failing command's code.
  int GetInstInfo(uint32_t selection);
  // Writes the selected settings of info. 1; 0 for an empty selection;
  // kCannotWrite for a refused serial number; kUnsendableValue; kPartlyDone;
  // or the one failing command's code.
  int SetInstInfo(uint32_t selection);

  // The settings file of the connected kind. Writing replaces the file only
  // once the new one is complete, on the context's disk. 1; kMissingArgument;
  // or the negated errno.
  int WriteInfoFile(const char* path);
  // 1; kMissingArgument; kSettingsFileNotFound, kSettingsFileDenied,
  // kSettingsFileBadHandle or the negated errno; kOutOfMemory;
  // kNotUnderstood for a file of another type (nothing changed); kUnsupportedKind.
  int ReadInfoFile(const char* path);
  // The same from the file's whole text, zero-terminated.
  int ReadInfoText(const char* file);

  std::unique_ptr<Solum_Protocol> link;
  std::unique_ptr<VoroSDI12> sdi;
  LoggerSettings settings{};  // validMask names the fields that hold values
  // The word a settings file's type line holds for a model: a logger's model
  // name, any other model's code; empty for a model without settings.
  static std::string SettingsFileType(int modelIndex);
  // The serial number and the name the instrument gave, where a model of that
  // model index's family keeps them; empty for a family without one.
  std::string SerialNumberAs(int modelIndex) const;
  std::string DeviceNameAs(int modelIndex) const;

  InstrumentInfo info{};
  int8_t kind = kModelUnknown;  // the connected instrument's model index
  InstrumentModel model{};      // as found by the last successful connect
  uint8_t haveSettings = 0;     // settings and savedMask describe the instrument
  const VoroLog& log;
  const Disk& disk;        // the context's, where the settings file is written
  uint32_t savedMask = 0;  // the settings last saved or read from the file
  // The settings the last VPSaveInfo asked for and did not get.
  uint32_t refusedMask = 0;

 private:
  // What differs between the instrument families (the family of each model
  // row): how the settings are read from the instrument, given back, read back
  // and kept in the settings file. One row a family, in instrument_families.cpp;
  // a column a row leaves out is false or null.
  struct Family {
    // Reads the selected settings into memory; *selection becomes what the
    // file and the restore keep. The read's result.
    int (Voro_protocol::*read)(uint32_t* selection) = nullptr;
    // A read that finds no name is a factory-fresh instrument: nothing to save.
    bool emptyNameIsFresh = false;
    int (Voro_protocol::*restore)(const char* newSerial) = nullptr;
    // A failed write-back is logged and ends the restore there; otherwise the
    // restore ends with the write-back's result, whatever it was.
    bool failedRestoreStops = false;
    int (Voro_protocol::*verify)(std::vector<SettingDifference>* differences) = nullptr;
    void (Voro_protocol::*writeBlock)(std::string* file) = nullptr;
    int (Voro_protocol::*readBlock)(const char* file) = nullptr;
    // The file's type line names the model (else its code).
    bool typeIsName = false;
    // Where the settings read keeps the serial number and the name; null:
    // the family has none.
    const char* (Voro_protocol::*serialNumber)() const = nullptr;
    const char* (Voro_protocol::*deviceName)() const = nullptr;
    // The settings of a mask, named as in the settings file.
    std::string (*names)(uint32_t mask) = nullptr;
  };
  // The family of a model index; null for a model without settings.
  static const Family* FamilyFor(int modelIndex);
  // The connected kind's family.
  const Family* KindFamily() const { return FamilyFor(kind); }
  const char* LoggerSerialNumber() const { return settings.serialNumber; }
  const char* BenchSerialNumber() const { return info.sn; }
  const char* LoggerDeviceName() const { return settings.deviceName; }
  // What the family table's field gives for a model index; empty where none.
  std::string FamilyText(int modelIndex,
                         const char* (Voro_protocol::*Family::*field)() const) const;

  void LogUnsendable(const char* operation, const char* what) const;
  int ReadLoggerSettings(uint32_t* selection);
  int ReadBenchSettings(uint32_t* selection);
  int ReadSensorSettings(uint32_t* selection);
  int RestoreLoggerSettings(const char* newSerial);
  int RestoreBenchSettings(const char* newSerial);
  int RestoreSensorSettings(const char* newSerial);
  int VerifyLoggerSettings(std::vector<SettingDifference>* differences);
  int VerifyBenchSettings(std::vector<SettingDifference>* differences);
  int VerifySensorSettings(std::vector<SettingDifference>* differences);
  static std::string LoggerSettingNames(uint32_t mask);
  static std::string BenchSettingNames(uint32_t mask);
  static std::string SensorSettingNames(uint32_t mask);
  int ReadInstInfo(const InfoSetting& setting);
  int WriteInstInfo(const InfoSetting& setting);
  void WriteLoggerBlock(std::string* file);
  void WriteBenchBlock(std::string* file);
  void WriteSensorBlock(std::string* file);
  int ReadLoggerBlock(const char* file);
  int ReadBenchBlock(const char* file);
  int ReadSensorBlock(const char* file);
};

}  // namespace vorobsl
