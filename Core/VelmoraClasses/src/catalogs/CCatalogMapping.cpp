// The catalog pair of a synchronisation (CCatalogMapping.h).

#include "CCatalogMapping.h"

#include <new>

#include "CCatalog.h"
#include "session/ClassLibraryErrors.h"
#include "uerErrors.h"

CCatalogMapping::CCatalogMapping(CCatalog* first, CCatalog* second, int32 value)
    : m_first(first), m_second(second), m_value(value) {
  if (m_first) m_first->AddRef();
  if (m_second) m_second->AddRef();
}

CCatalogMapping::~CCatalogMapping() {
  if (m_second) m_second->Release();
  if (m_first) m_first->Release();
}

int CCatalogMapping::newCCatalogMapping(CCatalog* first, CCatalog* second, int32 value, CCatalogMapping** mapping) {
  *mapping = new (std::nothrow) CCatalogMapping(first, second, value);
  if (!*mapping) return uerNoError(kOutOfMemory);
  (*mapping)->AddRef();
  return 1;
}

void CCatalogMapping::AddRef() { m_count.fetch_add(1); }

void CCatalogMapping::Release() {
  if (m_count.fetch_sub(1) == 1) delete this;
}
