// The frames of the worker channel (CCatalogerChannel.h): header and
// payload under the channel's one lock, the process's read time-out and
// the names of the commands. The option and progress packs are in
// CatalogerOptionPacks.cpp and CatalogerProgressPacks.cpp.

#include "CCatalogerChannel.h"

#include <cassert>

#include "CCthLockGuard.h"
#include "CPrefs.h"
#include "ommMemory.h"
#include "session/ClassLibraryErrors.h"
#include "uerErrors.h"

namespace {

constexpr u32 kMinReadTimeoutMs = 1000;
constexpr u32 kMaxReadTimeoutMs = 86400000;
constexpr u32 kDefaultReadTimeoutSeconds = 1800;

struct tFrameHeader {
  u32 command;
  u32 length;
};
static_assert(sizeof(tFrameHeader) == 8, "the header is two 32-bit words and nothing else");

typedef CCthLockGuard<CCthSimpleLock> tGuard;

// The names of the commands that have one, by number; null: "?????".
const char* const kCommandNames[] = {
    nullptr,        "kCatalogAsset", "kCataloging", "kCheckIn",    "kCheckingIn",  "kConvert",
    "kConverting",  nullptr,         nullptr,       "kUpdate",     "kUpdating",    "kFinished",
    "kTerminate",   "kTerminated",   "kIsAlive",    "kAlive",      "kProgressing", "kError",
};

}  // namespace

std::atomic<u32> CCatalogerChannel::g_ulReadTimeout{0};
std::atomic<bool> CCatalogerChannel::g_bReadTimeoutValid{false};

int CCatalogerChannel::sendCmd(u32 command, u32 length, const void* payload, u32 timeoutMs) {
  const tGuard guard(m_lock);
  if (!guard.locked()) return 0;
  const tFrameHeader header = {command, length};
  if (!write(&header, sizeof header, timeoutMs ? timeoutMs : kccWriteTimeoutMs)) return 0;
  return length == 0 || write(payload, length, kccWriteTimeoutMs);
}

int CCatalogerChannel::readCmd(u32* command, unsigned char*** payload, u32 timeoutMs) {
  assert(payload && *payload);
  const tGuard guard(m_lock);
  if (!guard.locked()) return 0;
  const u32 limitMs = timeoutMs ? timeoutMs : getReadTimeout();
  tFrameHeader header = {};
  if (!read(&header, sizeof header, limitMs)) return 0;
  *command = header.command;
  if (header.length > kccMaxFrameLength) return uerNoError(kBadArgument);
  if (!ommResizeHdl(*payload, header.length)) return 0;
  if (header.length == 0) return 1;
  const CommHdlLock locked(*payload);
  return read(**payload, header.length, limitMs);
}

u32 CCatalogerChannel::getReadTimeout() {
  if (!g_bReadTimeoutValid.load()) {
    // In 64 bits: a setting above 49 days must not wrap to a few seconds.
    const u64 ms = u64(CPrefs().getPrefInteger(kprefVelmoraToolTimeoutKey, kDefaultReadTimeoutSeconds)) * 1000;
    g_ulReadTimeout = ms > 0xFFFFFFFFu ? 0xFFFFFFFFu : u32(ms);
    g_bReadTimeoutValid = true;
  }
  return g_ulReadTimeout;
}

int CCatalogerChannel::setReadTimeout(u32 timeoutMs) {
  if (timeoutMs < kMinReadTimeoutMs || timeoutMs > kMaxReadTimeoutMs) return uerNoError(kNotAllowed);
  g_ulReadTimeout = timeoutMs;
  g_bReadTimeoutValid = true;
  return 1;
}

const char* CCatalogerChannel::getCommandString(u32 command) {
  const u32 named = sizeof kCommandNames / sizeof kCommandNames[0];
  const char* name = command < named ? kCommandNames[command] : nullptr;
  return name ? name : "?????";
}
