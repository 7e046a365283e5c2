// The error list (COrvanErrorList.h).

#include "COrvanErrorList.h"

#include "COrvanErrorOutput.h"
#include "ModuleIdentity.h"
#include "OrvanComponentsErrors.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

COrvanErrorOutput gErrorListOutput;

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(COrvanErrorList, COrvanTarget)
ORVAN_INTERFACE_PART(COrvanErrorList, IID_IOrvanErrorList, IOrvanErrorList)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(COrvanErrorList, IOrvanErrorList)
ORVAN_IMPLEMENT_CREATABLE(COrvanErrorList, CLSID_COrvanErrorList, "Orvan.ErrorList.1", "Orvan Error List Utility")

COrvanErrorList::COrvanErrorList() { increaseModuleUsage(__FILE__, __LINE__); }

COrvanErrorList::~COrvanErrorList() {
  removeAll();
  decreaseModuleUsage(__FILE__, __LINE__);
}

int COrvanErrorList::add(const unsigned short* name, IOrvanErrorInfo* error) {
  if (!error) return uerNoError(kcomsErrInvalidArgument);
  static const unsigned short kEmpty[] = {0};
  unsigned short* copy = nullptr;
  if (uStringNewCopy(name ? name : kEmpty, &copy) != 0) return 0;
  // Room first, so that the two vectors grow together or not at all.
  if (!m_names.ensureCapacity(m_names.size() + 1) || !m_errors.ensureCapacity(m_errors.size() + 1)) {
    uStringDispose(copy);
    return 0;
  }
  m_names.add(copy);
  m_errors.add(error);
  error->ignoreError();
  return 1;
}

void COrvanErrorList::removeAll() {
  for (unsigned index = 0; index < m_names.size(); ++index) {
    unsigned short* name = nullptr;
    m_names.get(index, &name);
    uStringDispose(name);
  }
  m_names.clear();
  m_errors.clear();
}

tResultCode COrvanErrorList::XIOrvanErrorList::add(unsigned short* name, IOrvanErrorInfo* error) {
  ORVAN_METHOD_PROLOGUE(COrvanErrorList, IOrvanErrorList);
  return comResultOf(pThis->add(name, error));
}

tResultCode COrvanErrorList::XIOrvanErrorList::showErrors() {
  ORVAN_METHOD_PROLOGUE(COrvanErrorList, IOrvanErrorList);
  if (!pThis->m_errors.isEmpty()) gErrorListOutput.showErrorList(this);
  pThis->m_handled = 1;
  return kcomSuccess;
}

tResultCode COrvanErrorList::XIOrvanErrorList::ignoreErrors() {
  ORVAN_METHOD_PROLOGUE(COrvanErrorList, IOrvanErrorList);
  pThis->m_handled = 1;
  return kcomSuccess;
}

tResultCode COrvanErrorList::XIOrvanErrorList::countErrors(unsigned* count) {
  ORVAN_METHOD_PROLOGUE(COrvanErrorList, IOrvanErrorList);
  *count = pThis->m_errors.size();
  return kcomSuccess;
}

tResultCode COrvanErrorList::XIOrvanErrorList::getIndError(unsigned index, unsigned short** name,
                                                           IOrvanErrorInfo** error) {
  ORVAN_METHOD_PROLOGUE(COrvanErrorList, IOrvanErrorList);
  if (index >= pThis->m_errors.size()) return kcomFailure;
  unsigned short* stored = nullptr;
  if (name && (!pThis->m_names.get(index, &stored) || uStringNewCopy(stored, name) != 0)) return kcomFailure;
  return comResultOf(pThis->m_errors.get(index, error));
}

tResultCode COrvanErrorList::XIOrvanErrorList::removeAllErrors() {
  ORVAN_METHOD_PROLOGUE(COrvanErrorList, IOrvanErrorList);
  pThis->removeAll();
  return kcomSuccess;
}
