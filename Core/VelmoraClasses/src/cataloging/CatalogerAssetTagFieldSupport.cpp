// The cataloger asset tag's field support of the catalog's categories
// (CCatalogerAssetTag.h): what a module that fills category fields learns
// of them when it has no category source of its own.

#include "CCatalogFieldSupport.h"
#include "CCatalogerAssetTag.h"
#include "IUnknown.h"

int CCatalogerAssetTag::getCategoryFieldSupport(IFieldSupport** support) {
  *support = nullptr;
  // While a source describes the categories, the tag keeps the one it made;
  // without a source it follows the catalog's categories table as it is now.
  if (!m_categorySource || !m_catalogCategoryFieldSupport) {
    m_catalogCategoryFieldSupport = nullptr;
    IFieldSupport* made = nullptr;
    if (!CCatalogFieldSupport::newObject(m_appEnv, m_catalog, kLayoutTableCategories, IID_IFieldSupport,
                                         reinterpret_cast<void**>(&made)))
      return 0;
    m_catalogCategoryFieldSupport = made;
    made->Release();
  }
  *support = m_catalogCategoryFieldSupport;
  (*support)->AddRef();
  return 1;
}

ORVAN_IMPLEMENT_IUNKNOWN(CCatalogerAssetTag, ICategoryFieldSupport)

tResultCode CCatalogerAssetTag::XICategoryFieldSupport::getCategoryFieldSupport(IFieldSupport** support) {
  ORVAN_METHOD_PROLOGUE(CCatalogerAssetTag, ICategoryFieldSupport);
  return comResultOf(pThis->getCategoryFieldSupport(support));
}
