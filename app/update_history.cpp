/*
 * Reads the journal's entries, drops those of other serial numbers or begun before a given moment,
 * and sorts the rest newest first; it also parses the date a user gives as that moment. StartOf
 * falls back to savedAt when startedAt is 0, and the filter, the sort and SecondsOf all go through
 * it.
 */
#include "app/update_history.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace vorobsl {

std::time_t StartOf(const JournalEntry& entry) {
  return entry.startedAt != 0 ? entry.startedAt : entry.savedAt;
}

uint32_t SecondsOf(const JournalEntry& entry) {
  if (entry.phases.empty()) return 0;
  const std::time_t end = entry.phases.back().second;
  // A last phase stamped at or before the start gives 0 rather than a wrapped unsigned difference:
  // start 1000, end 990 gives 0.
  return end > StartOf(entry) ? static_cast<uint32_t>(end - StartOf(entry)) : 0;
}

std::vector<JournalEntry> UpdateHistory(const std::string& dataFolder, const std::string& serial,
                                        std::time_t since, std::vector<std::string>* unreadable) {
  std::vector<JournalEntry> entries = UpdateJournal(dataFolder).Entries(unreadable);
  std::erase_if(entries, [&](const JournalEntry& e) {
    return (!serial.empty() && e.serial != serial) || StartOf(e) < since;
  });
  std::sort(entries.begin(), entries.end(), [](const JournalEntry& a, const JournalEntry& b) {
    // Equal start times fall back to id, descending, so the order does not depend on the order the
    // journal lists its entries in.
    return StartOf(a) != StartOf(b) ? StartOf(a) > StartOf(b) : a.id > b.id;
  });
  return entries;
}

std::optional<std::time_t> ParseUtcDate(const std::string& text) {
  int year = 0;
  unsigned month = 0;
  unsigned day = 0;
  unsigned hour = 0;
  unsigned minute = 0;
  unsigned second = 0;
  int used = 0;
  // %n stores how far the scan got; requiring it to reach the end rejects trailing text, and the
  // fixed length rejects short fields: "2026-1-5" scans fully but has 8 characters, not 10.
  const bool dateOnly =
      std::sscanf(text.c_str(), "%4d-%2u-%2u%n", &year, &month, &day, &used) == 3 &&
      static_cast<size_t>(used) == text.size() && text.size() == 10;
  const bool dateAndTime = !dateOnly &&
                           std::sscanf(text.c_str(), "%4d-%2u-%2uT%2u:%2u:%2u%n", &year, &month,
                                       &day, &hour, &minute, &second, &used) == 6 &&
                           static_cast<size_t>(used) == text.size() && text.size() == 19;
  if (!dateOnly && !dateAndTime) return std::nullopt;
  using namespace std::chrono;
  const year_month_day date{std::chrono::year(year), std::chrono::month(month),
                            std::chrono::day(day)};
  // date.ok() rejects a month of 13 or the 30th of February, which sscanf accepts as numbers.
  if (!date.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  const sys_seconds at = sys_days(date) + hours(hour) + minutes(minute) + seconds(second);
  return static_cast<std::time_t>(at.time_since_epoch().count());
}

}  // namespace vorobsl
