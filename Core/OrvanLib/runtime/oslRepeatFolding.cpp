// The folding of repeated lines of the system log (oslRepeatFolding.h).

#include "oslRepeatFolding.h"
#include "CNumberFormat.h"

#include <algorithm>
#include <cmath>

namespace {

// A line's window of writes, how long repeats may pause before their count
// is written, how long they may go on before it is written all the same,
// and how long a line with nothing pending is remembered.
constexpr double kWindowSeconds = 1.0;
constexpr double kPauseSeconds = 1.0;
constexpr double kLongestFold = 60.0;
constexpr double kRememberSeconds = 2.0;

// The severity and the text with every run of digits as one "0".
std::string kindOf(const COslRepeatFolding::tLine& line) {
  std::string kind = std::to_string(line.severity) + ":";
  bool inNumber = false;
  for (const char c : line.text) {
    const bool digit = c >= '0' && c <= '9';
    if (!digit || !inNumber) kind += digit ? '0' : c;
    inNumber = digit;
  }
  return kind;
}

}  // namespace

void COslRepeatFolding::setLimit(unsigned perSecond) { m_limit = perSecond; }

COslRepeatFolding::tLine COslRepeatFolding::countLine(tEntry* entry) {
  const double seconds = std::max(1.0, std::ceil(entry->lastRepeat - entry->firstRepeat));
  tLine line{entry->severity, entry->lastText + " (repeated " +
                                  CNumberFormat::commaGroupedText(entry->repeats).getUTF8String() + " time" +
                                  (entry->repeats == 1 ? "" : "s") + " in the last " +
                                  std::to_string((long long)seconds) + " s)"};
  entry->repeats = 0;
  return line;
}

void COslRepeatFolding::sweep(double now, std::vector<tLine>* due) {
  for (auto at = m_entries.begin(); at != m_entries.end();) {
    tEntry& entry = at->second;
    if (entry.folding && now - entry.lastRepeat >= kPauseSeconds) {
      if (entry.repeats > 0) due->push_back(countLine(&entry));
      entry.folding = false;
    }
    if (!entry.folding && now - entry.windowStart >= kRememberSeconds) {
      at = m_entries.erase(at);
    } else {
      ++at;
    }
  }
}

bool COslRepeatFolding::admit(const tLine& line, double now, std::vector<tLine>* due) {
  if (m_limit == 0) return true;
  sweep(now, due);
  const std::string kind = kindOf(line);
  auto found = m_entries.find(kind);
  if (found == m_entries.end()) {
    if (m_entries.size() >= kTrackedLines) return true;
    tEntry fresh;
    fresh.severity = line.severity;
    fresh.windowStart = now;
    found = m_entries.emplace(kind, fresh).first;
  }
  tEntry& entry = found->second;
  if (!entry.folding) {
    if (now - entry.windowStart >= kWindowSeconds) {
      entry.windowStart = now;
      entry.inWindow = 0;
    }
    if (++entry.inWindow <= m_limit) {
      entry.lastText = line.text;
      return true;
    }
    entry.folding = true;
  }
  if (entry.repeats++ == 0) entry.firstRepeat = now;
  entry.lastRepeat = now;
  if (now - entry.firstRepeat >= kLongestFold) due->push_back(countLine(&entry));
  return false;
}

void COslRepeatFolding::flush(std::vector<tLine>* due) {
  for (auto& [kind, entry] : m_entries) {
    if (entry.repeats > 0) due->push_back(countLine(&entry));
    entry.folding = false;
  }
}
