// CCatalogMapping: a pair of catalogs (CCatalog.h) to be synchronised with
// each other, with a value given by its maker. It holds one reference to
// each catalog and gives both back, the first catalog last, when its last
// reference goes. Its count changes atomically, so any thread may hold and
// release it.

#ifndef C_CATALOG_MAPPING_H
#define C_CATALOG_MAPPING_H

#include <atomic>

#include "IRef.h"
#include "OrvanTypes.h"

class CCatalog;

class CCatalogMapping : public IRef {
 public:
  // A mapping of `first` and `second` with `value`, with one reference for
  // the caller. Out of memory: error 1000, `mapping` null and 0; else 1.
  static int newCCatalogMapping(CCatalog* first, CCatalog* second, int32 value, CCatalogMapping** mapping);

  CCatalogMapping(const CCatalogMapping&) = delete;
  CCatalogMapping& operator=(const CCatalogMapping&) = delete;

  void AddRef() override;
  // Destroys the mapping when the count reaches 0.
  void Release() override;

  // The value given at creation.
  int32 value() const { return m_value; }

 private:
  CCatalogMapping(CCatalog* first, CCatalog* second, int32 value);
  virtual ~CCatalogMapping();

  CCatalog* const m_first;
  CCatalog* const m_second;
  const int32 m_value;
  std::atomic<int32> m_count{0};
};

#endif  // C_CATALOG_MAPPING_H
