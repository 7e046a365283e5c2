// The description of a plug-in call's catalog (CatalogInfo.h).

#include "plugins/CatalogInfo.h"

#include "ModuleIdentity.h"
#include "common/ComponentCalls.h"

ORVAN_BEGIN_INTERFACE_MAP(CCatalogInfo, COrvanTarget)
ORVAN_INTERFACE_PART(CCatalogInfo, IID_ICatalogInfo, ICatalogInfo)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CCatalogInfo, ICatalogInfo)

CCatalogInfo::CCatalogInfo() { increaseModuleUsage(__FILE__, __LINE__); }

CCatalogInfo::~CCatalogInfo() { decreaseModuleUsage(__FILE__, __LINE__); }

int CCatalogInfo::initialize(IDatabase* catalog) { return catalog && succeeded(catalog->getName(&m_name)); }

tResultCode CCatalogInfo::XICatalogInfo::getName(unsigned short** name) {
  ORVAN_METHOD_PROLOGUE(CCatalogInfo, ICatalogInfo);
  return comResultOf(name && pThis->m_name.getNewUString(name));
}

tResultCode CCatalogInfo::XICatalogInfo::getCatalogRefSize(unsigned*) { return kcomNotImplemented; }

tResultCode CCatalogInfo::XICatalogInfo::getCatalogRef(void*, unsigned) { return kcomNotImplemented; }
