// The tests' memory list over the C allocator, recording into one ledger.

#include "PlayerMemory.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

PlayerMemoryLedger g_ledger;

void* ledgerMalloc(unsigned size) {
  if (++g_ledger.mallocs == g_ledger.failMallocAt) return nullptr;
  return std::malloc(size);
}

void* ledgerRealloc(void* p, unsigned size) { return g_ledger.failRealloc ? nullptr : std::realloc(p, size); }

void ledgerFree(void* p) {
  ++g_ledger.frees;
  g_ledger.freed.push_back(p);
  std::free(p);
}

std::string format(const char* fmt, va_list args) {
  char text[512];
  std::vsnprintf(text, sizeof text, fmt, args);
  return text;
}

void ledgerError(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  g_ledger.errors.push_back(format(fmt, args));
  va_end(args);
}

void ledgerWarning(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  g_ledger.warnings.push_back(format(fmt, args));
  va_end(args);
}

}  // namespace

PlayerMemoryLedger& playerMemoryLedger() { return g_ledger; }

_MemoryIO* newPlayerMemory(const PlayerMemoryLedger& start) {
  g_ledger = start;
  return ddNewMemoryIO(ledgerMalloc, ledgerRealloc, ledgerFree, ledgerError, ledgerWarning);
}
