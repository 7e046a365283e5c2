// The namespace object (CDOMNamespace.h).

#include "CDOMNamespace.h"

#include "ModuleIdentity.h"

// Serves one fixed URI through a counted interface, each object adding a module usage for as long
// as it lives.
ORVAN_BEGIN_INTERFACE_MAP(CDOMNamespace, COrvanTarget)
ORVAN_INTERFACE_PART(CDOMNamespace, IID_IDOMNamespace, IDOMNamespace)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_IUNKNOWN(CDOMNamespace, IDOMNamespace)

CDOMNamespace::CDOMNamespace(const CXString& uri) : m_uri(uri) { increaseModuleUsage(__FILE__, __LINE__); }

CDOMNamespace::~CDOMNamespace() { decreaseModuleUsage(__FILE__, __LINE__); }

tResultCode CDOMNamespace::XIDOMNamespace::getNamespaceURI(CXString* uri) {
  // The URI belongs to the outer object, so the part reads it through pThis.
  ORVAN_METHOD_PROLOGUE(CDOMNamespace, IDOMNamespace);
  *uri = pThis->m_uri;
  return kcomSuccess;
}
