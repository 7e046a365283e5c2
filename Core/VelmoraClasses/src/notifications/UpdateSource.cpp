// Channels and channel tables (UpdateSource.h).

#include "UpdateSource.h"

CUpdateSource::CUpdateSource(const _GUID& iid) : m_iid(iid) {}

CUpdateSource::~CUpdateSource() = default;

int CUpdateSource::registerUpdateInterface(IUnknown* listener) { return m_registry.append(listener); }

int CUpdateSource::unregisterUpdateInterface(IUnknown* listener) {
  m_registry.remove(listener);
  return 1;
}

int CUpdateSource::countUpdateInterfaces() { return static_cast<int>(m_registry.countItems()); }

namespace {

CUpdateSource* channelAt(void* base, long long entry) {
  return base ? reinterpret_cast<CUpdateSource*>(static_cast<char*>(base) + entry)
              : reinterpret_cast<CUpdateSource*>(entry);
}

}  // namespace

CUpdateSource* CUpdateSource::find(void* base, const long long* table, const _GUID& iid) {
  for (; *table != 0; ++table) {
    CUpdateSource* const channel = channelAt(base, *table);
    if (channel->m_iid == iid) return channel;
  }
  return nullptr;
}

int CUpdateSource::_countUpdateInterfaces(void* base, long long* table) {
  int count = 0;
  for (; *table != 0; ++table) count += channelAt(base, *table)->countUpdateInterfaces();
  return count;
}

int CUpdateSource::_countUpdateInterfaces(void* base, long long* table, const _GUID& iid) {
  CUpdateSource* const channel = find(base, table, iid);
  return channel ? channel->countUpdateInterfaces() : 0;
}

int CUpdateSource::_registerUpdateInterface(void* base, long long* table, const _GUID& iid, IUnknown* listener) {
  CUpdateSource* const channel = find(base, table, iid);
  return channel ? channel->registerUpdateInterface(listener) : 1;
}

int CUpdateSource::_unregisterUpdateInterface(void* base, long long* table, const _GUID& iid, IUnknown* listener) {
  CUpdateSource* const channel = find(base, table, iid);
  if (channel) channel->unregisterUpdateInterface(listener);
  return 1;
}
