// The updates the journal knows (`vorobsl history`): when each began, how
// long it took, newest first (what became of each: app/update_outcome.h).
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "app/update_journal.h"

namespace vorobsl {

// When the update began (entries of earlier versions: when its settings were saved).
std::time_t StartOf(const JournalEntry& entry);
// From its start to the last phase it passed.
uint32_t SecondsOf(const JournalEntry& entry);

// The entries of the journal in dataFolder, newest first: of the instrument
// with this serial number only (empty: all), begun at since or later. Files
// that cannot be read are added to *unreadable.
std::vector<JournalEntry> UpdateHistory(const std::string& dataFolder, const std::string& serial,
                                        std::time_t since, std::vector<std::string>* unreadable);

// The moment a DATE names, in UTC as the journal's times are: "2026-12-13"
// (its first second) or "2026-12-13T08:30:00"; none when it is neither.
std::optional<std::time_t> ParseUtcDate(const std::string& text);

}  // namespace vorobsl
