// COrvanErrorList: the error list (IOrvanErrorInfo.h, CLSID_COrvanErrorList)
// into which callers collect errors, each under a name, to report them
// together (uerBeginCollectingErrors and its kin, uerErrors.h).
//
// Entry i of the names belongs to entry i of the errors; the list owns a
// copy of each name and one reference to each error. No lock: one thread
// fills and reads a list.

#ifndef CORVAN_ERROR_LIST_H
#define CORVAN_ERROR_LIST_H

#include "COrvanObjectFactory.h"
#include "CStdPtrVector.h"
#include "CStdVector.h"
#include "IOrvanErrorInfo.h"

class COrvanErrorList : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(COrvanErrorList)
 public:
  COrvanErrorList();
  ~COrvanErrorList() override;

  ORVAN_BEGIN_INTERFACE_PART(IOrvanErrorList, IOrvanErrorList)
  tResultCode add(unsigned short* name, IOrvanErrorInfo* error) override;
  tResultCode showErrors() override;
  tResultCode ignoreErrors() override;
  tResultCode countErrors(unsigned* count) override;
  tResultCode getIndError(unsigned index, unsigned short** name, IOrvanErrorInfo** error) override;
  tResultCode removeAllErrors() override;
  ORVAN_END_INTERFACE_PART(IOrvanErrorList)

 private:
  // Appends `error` with a copy of `name` (null is the empty name); no
  // change when either cannot be stored.
  int add(const unsigned short* name, IOrvanErrorInfo* error);
  void removeAll();

  int m_handled = 0;
  CStdVector<unsigned short*> m_names;
  CStdPtrVector<IOrvanErrorInfo*> m_errors;
};

#endif  // CORVAN_ERROR_LIST_H
