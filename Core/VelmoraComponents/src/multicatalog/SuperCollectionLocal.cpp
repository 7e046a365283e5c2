// The in-process multi-catalog collection (SuperCollectionLocal.h), declared
// ahead of its operations.

#include "multicatalog/SuperCollectionLocal.h"

#include "ModuleIdentity.h"
#include "uerErrors.h"

ORVAN_BEGIN_INTERFACE_MAP(CSuperCollectionLocal, COrvanTarget)
ORVAN_INTERFACE_PART(CSuperCollectionLocal, IID_ISuperCollectionClient, ISuperCollectionClient)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CSuperCollectionLocal, ISuperCollectionClient)

CSuperCollectionLocal::CSuperCollectionLocal() { increaseModuleUsage(__FILE__, __LINE__); }

CSuperCollectionLocal::~CSuperCollectionLocal() { decreaseModuleUsage(__FILE__, __LINE__); }

int CSuperCollectionLocal::initialize(const CXString&) { return uerNoError(int(kcomNotImplemented)); }

#define SUPER_COLLECTION_LOCAL_NOT_IMPLEMENTED(name, parameters)              \
  tResultCode CSuperCollectionLocal::XISuperCollectionClient::name parameters { \
    uerNoError(int(kcomNotImplemented));                                      \
    return kcomNotImplemented;                                                \
  }
SUPER_COLLECTION_CLIENT_SLOTS(SUPER_COLLECTION_LOCAL_NOT_IMPLEMENTED)
