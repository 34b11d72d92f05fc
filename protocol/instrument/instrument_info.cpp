/*
 * Holds the table of bench-instrument settings and the two lookups over it: FindInfoSetting finds
 * a row by its bit with a linear scan, and InfoValueText renders a row's value from an
 * InstrumentInfo as text. Each row reaches its field either through a pointer to an int32_t member
 * or through a TextOf function that yields the whole char array as a span, so callers size reads
 * and writes by the field itself.
 */
#include "protocol/instrument/instrument_info.h"

#include <cstdio>

#include "protocol/logger/answer_text.h"

namespace vorobsl {

namespace {

// Instantiated once per char-array member; the span is built from the array, so its size is the
// member's full declared length (sn gives 16, adc 17).
template <auto field>
std::span<char> TextOf(InstrumentInfo& info) {
  return info.*field;
}

// Rows are found by bit, so their order here does not matter. Only interval has a null setName,
// which marks it as read only. answerSize can exceed the field (sn answers up to 32 bytes into a
// 16-byte field); StoreValue cuts the copy to the field's size.
constexpr InfoSetting kSettings[] = {
    {kInfoSerialNumber, "sn", 32, 2500, nullptr, &TextOf<&InstrumentInfo::sn>,
     "device serial number", "device serial number"},
    {kInfoLanguage, "lang", 32, 1000, &InstrumentInfo::lang, nullptr, "device language",
     "device language"},
    {kInfoContrast, "contr", 32, 1000, &InstrumentInfo::contr, nullptr, "contrast setting",
     "device contrast"},
    {kInfoFvals, "fvals", 64, 1000, nullptr, &TextOf<&InstrumentInfo::fvals>, "fvals", "fvals"},
    {kInfoUvals, "uvals", 64, 1000, nullptr, &TextOf<&InstrumentInfo::uvals>, "uvals", "uvals"},
    {kInfoUnits, "units", 32, 1000, &InstrumentInfo::units, nullptr, "units setting",
     "device units"},
    {kInfoAdc, "adc", 17, 1000, nullptr, &TextOf<&InstrumentInfo::adc>, "adc", "adc"},
    {kInfoInterval, "int", 32, 1000, &InstrumentInfo::interval, nullptr, "interval setting",
     nullptr},
    {kInfoAdcCal, "adccal", 64, 1000, nullptr, &TextOf<&InstrumentInfo::adccal>, "adccal",
     "adccal"},
    {kInfoConfig, "config", 32, 1000, nullptr, &TextOf<&InstrumentInfo::config>, "config",
     "config"},
    {kInfoWtcal, "wtcal", 64, 1000, nullptr, &TextOf<&InstrumentInfo::wtcal>, "wtcal", "wtcal"},
    {kInfoP1offset, "p1offset", 64, 1000, nullptr, &TextOf<&InstrumentInfo::p1offset>, "p1offset",
     "p1offset"},
    {kInfoAutosec, "auto", 64, 1000, nullptr, &TextOf<&InstrumentInfo::autosec>, "autosec",
     "autosec"},
    {kInfoBuild, "build", 17, 1000, nullptr, &TextOf<&InstrumentInfo::build>, "VoroBuild",
     "voroBuild"},
};

}  // namespace

const InfoSetting* FindInfoSetting(uint32_t bit) {
  for (const InfoSetting& setting : kSettings) {
    if (setting.bit == bit) return &setting;
  }
  return nullptr;
}

// Numbers go through snprintf, which cuts them to fit text and still ends them with a null byte;
// texts are copied from the field's start.
void InfoValueText(const InfoSetting& setting, InstrumentInfo& info, std::span<char> text) {
  if (setting.number != nullptr) {
    std::snprintf(text.data(), text.size(), "%d", info.*setting.number);
  } else {
    CopyText(text.data(), text.size(), setting.text(info).data());
  }
}

}  // namespace vorobsl
