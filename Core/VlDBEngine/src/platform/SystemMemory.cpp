// The Linux source of the page-cache budget's memory figures
// (SystemMemory.h).

#include "platform/SystemMemory.h"

#include <unistd.h>

#include <climits>
#include <fstream>
#include <sstream>

namespace {

// The value of line `name` ("MemTotal:" ...) in kB turned into bytes.
int meminfoValue(const std::string& text, const char* name, long long* bytes) {
  std::istringstream lines(text);
  std::string line;
  // The colon keeps a longer field name that begins the same way from matching.
  const std::string prefix = std::string(name) + ":";
  while (std::getline(lines, line)) {
    if (line.compare(0, prefix.size(), prefix) != 0) continue;
    std::istringstream fields(line.substr(prefix.size()));
    long long kb = -1;
    std::string unit;
    // The first matching line decides. The limit is tested before the multiplication, so the
    // product cannot overflow; "MemTotal: 2048 kB" gives 2097152.
    if (!(fields >> kb >> unit) || kb < 0 || unit != "kB" || kb > LLONG_MAX / 1024) return 0;
    *bytes = kb * 1024;
    return 1;
  }
  return 0;
}

}  // namespace

int smemParseMeminfo(const std::string& text, long long* totalBytes, long long* availableBytes) {
  long long total = 0;
  long long available = 0;
  // Both values go through locals, so a missing second line cannot leave only the first output
  // written.
  if (!meminfoValue(text, "MemTotal", &total) || !meminfoValue(text, "MemAvailable", &available)) return 0;
  *totalBytes = total;
  *availableBytes = available;
  return 1;
}

int smemReadSystemMemory(tSystemMemoryFigures* figures) {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  // sysconf answers -1 for a figure it cannot give, which the tests for > 0 catch.
  figures->physicalKnown = pages > 0 && pageSize > 0 ? 1 : 0;
  if (figures->physicalKnown) figures->physicalBytes = (long long)pages * pageSize;

  std::ifstream meminfo("/proc/meminfo");
  std::ostringstream text;
  // Files in /proc report no useful size, so the text is streamed to its end; if the file cannot
  // be opened, the text stays empty and the parse returns 0.
  text << meminfo.rdbuf();
  figures->virtualKnown = smemParseMeminfo(text.str(), &figures->totalBytes, &figures->freeBytes);
  return figures->physicalKnown && figures->virtualKnown ? 1 : 0;
}
