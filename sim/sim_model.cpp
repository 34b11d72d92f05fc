/*
 * Holds the table of simulated instrument models and builds the settings maps they start from.
 * Each model row points at its own SettingSpec array through a span, and every settings helper
 * reads that array: initial values for a fresh simulation, fallback values for new firmware, a
 * rewritten copy for a swapped instrument, and a merge that keeps sensor-only values across a
 * restart. Model lookup compares name or code without regard to letter case, while setting lookup
 * is exact. The returned maps are ordered by key, not by table row.
 */
#include "sim/sim_model.h"

#include <strings.h>

#include <cctype>

#include "model/instrument_model.h"

namespace vorobsl::sim {

namespace {

using enum SettingType;

// The settings of each kind: key, value rule, longest value, radio-module
// reply, the value the simulation starts with, the default of new firmware.
// Empty names and serial numbers are what a factory-fresh instrument holds.
// clang-format off
constexpr SettingSpec kTz3k[] = {
    {"i",     kText,   8,  false, "FIELD01",   ""},
    {"sn",    kText,   15, false, "TK-040117", ""},
    {"w",     kNumber, 11, false, "900",       "60"},
    {"padc",  kNumber, 11, false, "50",        "60"},
    {"ports", kPorts,  40, false, "1 3 5 7 9", "0 0 0 0 0"},
    {"build", kText,   16, false, "K203-1187", ""},
    {"t",     kText,   8,  false, "12:00:00",  "0:00:00"},
    {"d",     kText,   10, false, "2024-5-1",  "2000-1-1"},
};

// The ADC tables end with the sum of their ten factors modulo 256: 10+1+20+2+30+3+40+4+50+5 is
// 165, and ten factors of 128 give 1280, which is 0 modulo 256.
constexpr SettingSpec kTz30[] = {
    {"i",     kText,     8,  false, "TZ30LAB",    ""},
    {"sn",    kText,     15, false, "T30-118842", ""},
    {"w",     kNumber,   11, false, "600",        "60"},
    {"padc",  kNumber,   11, false, "60",         "60"},
    {"ports", kPorts,    40, false, "2 2 4 4 6",  "0 0 0 0 0"},
    {"r",     kNumber,   11, false, "1",          "0"},
    {"rch",   kHex,      4,  true,  "3",          "0"},
    {"rsch",  kHex,      4,  true,  "1F40",       "0"},
    {"rver",  kReadOnly, 8,  true,  "1A2B",       "1A2B"},
    {"trait", kReadOnly, 11, false, "254",        "254"},
    {"adc30", kAdcTable, 60, false, "10 1 20 2 30 3 40 4 50 5 165",
                                    "128 128 128 128 128 128 128 128 128 128 0"},
    {"adc15", kAdcTable, 60, false, "11 2 21 3 31 4 41 5 51 6 175",
                                    "128 128 128 128 128 128 128 128 128 128 0"},
    {"data",  kNumber,   11, false, "0",          "0"},
    {"build", kText,     16, false, "T113-2210",  ""},
    {"t",     kText,     8,  false, "12:00:00",   "0:00:00"},
    {"d",     kText,     10, false, "2024-5-1",   "2000-1-1"},
};

// Only rows with moduleReply set (rch, rsch and rver, here and on Tz30) answer in the radio
// module's form.
constexpr SettingSpec kRelaymaster[] = {
    {"i",     kText,     8,  false, "RELAY07",   ""},
    {"sn",    kText,     15, false, "VS-3310",   ""},
    {"data",  kNumber,   11, false, "7",         "0"},
    {"rch",   kHex,      4,  true,  "2",         "0"},
    {"rsch",  kHex,      4,  true,  "A10",       "0"},
    {"rver",  kReadOnly, 8,  true,  "2B3C",      "2B3C"},
    {"build", kText,     16, false, "V110-0042", ""},
};

// What the "show" listing of the older firmware reports besides its version.
constexpr SettingSpec kOldTz3[] = {
    {"i",      kText,     8,  false, "OLDTZ3", ""},
    {"w",      kNumber,   11, false, "600",    "60"},
    {"r",      kNumber,   11, false, "0",      "0"},
    {"resets", kReadOnly, 11, false, "3",      "0"},
};

// Hygrometer L has no "i" row, so AnotherInstrumentsSettings gives it no name; fvals and uvals are
// kText of up to 63 characters, not checked as numbers.
constexpr SettingSpec kHygrometerL[] = {
    {"sn",    kText,     15, false, "HL-20931",       ""},
    {"lang",  kNumber,   11, false, "1",              "0"},
    {"contr", kNumber,   11, false, "12",             "8"},
    {"fvals", kText,     63, false, "0.98 1.02 0.50", "1.00 1.00 0.00"},
    {"uvals", kText,     63, false, "2.5 3.1",        "0 0"},
    {"int",   kReadOnly, 11, false, "60",             "60"},
    {"build", kText,     16, false, "HL120-07",       ""},
};

constexpr SettingSpec kTc3Max[] = {
    {"sn",    kText,     15, false, "TC-5512",    ""},
    {"contr", kNumber,   11, false, "10",         "8"},
    {"units", kNumber,   11, false, "1",          "0"},
    {"adc",   kText,     16, false, "512 498 77", ""},
    {"int",   kReadOnly, 11, false, "30",         "30"},
    {"build", kText,     16, false, "TC210-3",    ""},
    {"t",     kText,     8,  false, "12:00:00",   "0:00:00"},
    {"d",     kText,     10, false, "2024-5-1",   "2000-1-1"},
};

constexpr SettingSpec kStomaGauge[] = {
    {"sn",    kText,     15, false, "SG-0781",   ""},
    {"contr", kNumber,   11, false, "9",         "8"},
    {"fvals", kText,     63, false, "0.87 1.10", "1 1"},
    {"units", kNumber,   11, false, "2",         "0"},
    {"int",   kReadOnly, 11, false, "10",        "10"},
    {"build", kText,     16, false, "ST140-11",  ""},
    {"t",     kText,     8,  false, "12:00:00",  "0:00:00"},
    {"d",     kText,     10, false, "2024-5-1",  "2000-1-1"},
};

// Here int is kReadOnly with initial equal to fallback, so AfterRestart leaves its value
// unchanged.
constexpr SettingSpec kIsothermVx[] = {
    {"sn",       kText,     15, false, "IV-9920",      ""},
    {"adccal",   kText,     63, false, "1.003 -0.120", ""},
    {"wtcal",    kText,     63, false, "0.50 0.25",    ""},
    {"p1offset", kText,     63, false, "-0.04",        "0"},
    {"auto",     kText,     63, false, "30",           "0"},
    {"sec",      kNumber,   11, false, "0",            "0"},
    {"int",      kReadOnly, 11, false, "5",            "5"},
    {"build",    kText,     16, false, "IV107-2",      ""},
};

constexpr SettingSpec kHygrometerMk3B[] = {
    {"sn",     kText,     15, false, "M3-4410",     ""},
    {"adccal", kText,     63, false, "0.998 0.020", ""},
    {"config", kText,     31, false, "A3 B1 C0",    ""},
    {"int",    kReadOnly, 11, false, "60",          "60"},
    {"build",  kText,     16, false, "M3352-9",     ""},
};

// The sensor's address and calibration, which the sensor keeps through a
// firmware update (its own, or the comm device's).
constexpr SettingSpec kSolumTe[] = {
    {kSensorAddressKey,     kSensorOnly, 1,  false, "0",                    "0"},
    {kSensorCalibrationKey, kSensorOnly, 64, false, "CAL 0.981 0.012 23.5",
                                                    "CAL 0.981 0.012 23.5"},
};

// Shares both sensor-only rows with the Solum-TE model, so AfterRestart carries the sensor's
// address and calibration through an update of either; neither model has a setting reachable by
// text commands.
constexpr SettingSpec kCommDevice[] = {
    {kSensorAddressKey,     kSensorOnly, 1,  false, "0",                    "0"},
    {kSensorCalibrationKey, kSensorOnly, 64, false, "CAL 0.981 0.012 23.5",
                                                    "CAL 0.981 0.012 23.5"},
};

// Columns: model number, name, identification code, service login, command family, shipped
// version, restart time in milliseconds, settings. Each settings array converts to a span that
// stays valid, since every array here is static.
constexpr SimModel kModels[] = {
    {kModelTz3k,           "Tz3k",             "TZ3K",     false, Family::kLogger,     "2.03", 600,  kTz3k},
    {kModelTz30,           "Tz30",             "TZ30",     false, Family::kLogger,     "1.13", 4000, kTz30},
    {kModelRelaymaster,    "Relaymaster",      "VS",       false, Family::kLogger,     "1.10", 4000, kRelaymaster},
    {kModelTz3,            "Tz3",              "TZ3",      false, Family::kOldLogger,  "1.52", 600,  kOldTz3},
    {kModelHygrometerL,    "Hygrometer L",     "HYGRL",    true,  Family::kBench,      "1.20", 6000, kHygrometerL},
    {kModelTc3Max,         "TC3 Max",          "TC",       false, Family::kBench,      "2.10", 5000, kTc3Max},
    {kModelStomaGauge,     "Stoma Gauge 40",   "ST",       false, Family::kBench,      "1.40", 5000, kStomaGauge},
    {kModelIsothermVx,     "Isotherm VX",      "ISVX",     false, Family::kBench,      "1.07", 1500, kIsothermVx},
    {kModelHygrometerMk3B, "Hygrometer Mk 3B", "HM3",      true,  Family::kBench,      "3.52", 1500, kHygrometerMk3B},
    {kModelSolumTe,        "Solum-TE",         "Solum-TE", false, Family::kCommDevice, "1.21", 600,  kSolumTe},
    {kModelCommDevice,     "Solum Comm Dev",   "SCD",      false, Family::kCommDevice, "1.05", 5000, kCommDevice},
};
// clang-format on

bool SameName(std::string_view a, const char* b) {
  // Comparing lengths first keeps strncasecmp within both strings, because the string_view need
  // not end in a null; so "tz3" finds Tz3 and not Tz3k.
  return a.size() == std::char_traits<char>::length(b) && strncasecmp(a.data(), b, a.size()) == 0;
}

// defaults picks the fallback column instead of initial; each key gets one entry in the map.
SimSettings CollectSettings(const SimModel& model, bool defaults) {
  SimSettings settings;
  for (const SettingSpec& spec : model.settings)
    settings[spec.key] = defaults ? spec.fallback : spec.initial;
  return settings;
}

}  // namespace

const SimModel* FindSimModel(std::string_view name) {
  for (const SimModel& model : kModels) {
    // Returns a pointer into the static table, valid for the whole program; the first row whose
    // name or code matches wins.
    if (SameName(name, ModelName(model)) || SameName(name, ModelCode(model))) return &model;
  }
  return nullptr;
}

// The span views the static table, so callers may keep it.
std::span<const SimModel> SimModels() {
  return kModels;
}

const char* ModelName(const SimModel& model) {
  return model.name;
}

const char* ModelCode(const SimModel& model) {
  return model.code;
}

bool NeedsServiceLogin(const SimModel& model) {
  return model.serviceLogin;
}

// Exact, case-sensitive key match, unlike model lookup; null for a key the model lacks, such as
// "r" on Tz3k.
const SettingSpec* FindSetting(const SimModel& model, std::string_view key) {
  for (const SettingSpec& spec : model.settings) {
    if (key == spec.key) return &spec;
  }
  return nullptr;
}

SimSettings InitialSettings(const SimModel& model) {
  return CollectSettings(model, false);
}

SimSettings DefaultSettings(const SimModel& model) {
  return CollectSettings(model, true);
}

// Starts from the initial values and rewrites only keys the model has: serial number, name and
// sensor calibration. Keys a model lacks are not added, so Hygrometer L still has no name.
SimSettings AnotherInstrumentsSettings(const SimModel& model) {
  SimSettings settings = InitialSettings(model);
  for (auto& [key, value] : settings) {
    if (key == "sn") value = "SWAP-2";
    if (key == "i") value = "SWAPPED";
    if (key == kSensorCalibrationKey) value = "CAL 1.111 0.222 33.3";
  }
  return settings;
}

// Every value resets to the new firmware's fallback except sensor-only ones, which are copied from
// before; before.at throws std::out_of_range when before lacks such a key. A comm device whose
// sensor address was set to "5" still answers at "5" after the update.
SimSettings AfterRestart(const SimModel& model, const SimSettings& before) {
  SimSettings settings = DefaultSettings(model);
  for (const SettingSpec& spec : model.settings) {
    if (spec.type == SettingType::kSensorOnly) settings[spec.key] = before.at(spec.key);
  }
  return settings;
}

bool IsVersionText(std::string_view text) {
  auto digit = [&](size_t at) { return std::isdigit(static_cast<unsigned char>(text[at])) != 0; };
  // The size test runs first, so the digit checks never index past the end: "1.21" passes, while
  // "121" and "1.2a" fail.
  return text.size() == 4 && digit(0) && text[1] == '.' && digit(2) && digit(3);
}

}  // namespace vorobsl::sim
