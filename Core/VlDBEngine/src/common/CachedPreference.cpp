// A preference kept for the hot paths (CachedPreference.h).

#include "common/CachedPreference.h"

#include "CPrefs.h"
#include "oiuTime.h"
#include "regChanges.h"

namespace {

// How long a value read serves when the store seems unchanged: another
// process's change is noticed only by a read of the store.
constexpr double kLifetime = 1.0;

}  // namespace

CCachedPreference::CCachedPreference(const char* name, u32 absent, std::function<double()> now)
    : m_name(name), m_absent(absent), m_now(now ? std::move(now) : [] { return oiuCurrentPreciseTime(); }) {}

u32 CCachedPreference::value() {
  const std::lock_guard<std::mutex> guard(m_mutex);
  const double now = m_now();
  if (m_known && m_changes == regChangeCount() && now >= m_readAt && now - m_readAt < kLifetime) return m_value;
  m_value = read();
  // Taken after the read, which itself loads the store again after this
  // process saved it; a change by another thread in between waits for the
  // second to pass.
  m_changes = regChangeCount();
  m_readAt = now;
  m_known = true;
  return m_value;
}

u32 CCachedPreference::read() const {
  const char* key = nullptr;
  u32 byDefault = 0;
  if (!CPrefs::getConfigInfo(m_name, &key, nullptr, &byDefault)) return m_absent;
  return CPrefs().getPrefInteger(key, byDefault);
}
