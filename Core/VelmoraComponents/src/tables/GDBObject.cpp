// The reply time-out base (GDBObject.h).

#include "tables/GDBObject.h"

#include "CRegistry.h"

namespace {

constexpr const char* kTimeoutsKey = "SOFTWARE\\Orvan\\GeneralDB\\Timeouts";
constexpr const char* kDefaultValueName = "DEFAULT";
// The name of an object made without one, "<???>" (escaped: no trigraph).
constexpr const char* kUnnamed = "<\?\?\?>";

// The tuned time-out of the class named `className`, or the default.
unsigned tunedTimeout(const char* className) {
  CRegistry registry;
  u32 key = 0;
  if (!registry.openKey(kRegistryRootUser, kTimeoutsKey, 0, &key)) return CGDBObject::kDefaultReplyTimeout;
  unsigned timeout = 0;
  if (!registry.getValue(key, nullptr, className, &timeout) &&
      !registry.getValue(key, nullptr, kDefaultValueName, &timeout)) {
    timeout = CGDBObject::kDefaultReplyTimeout;
  }
  registry.closeKey(key);
  return timeout;
}

}  // namespace

CGDBObject::CGDBObject(const char* className) : m_className(className ? className : kUnnamed) {
  if (className) m_replyTimeout = tunedTimeout(className);
}
