// CSourceMarks: the information source of an information target (a record
// sink or a category), saved before the asset-store manager walks its
// modules or filters over it, set to each module while it runs, and put
// back after the walk.

#ifndef ASSET_STORE_MGR_SOURCE_MARKS_H
#define ASSET_STORE_MGR_SOURCE_MARKS_H

#include "CInterfacePtr.h"
#include "IAssetInformation.h"
#include "IFieldSupport.h"
#include "common/ComponentCalls.h"

// The information source of a target: what it was before a walk, marked
// per module during it and put back after it.
class CSourceMarks {
 public:
  // A record target: IAssetInformationSrc2 (its source saved) or else
  // IAssetInformationSrc; 0 when it answers neither.
  int beginRecord(IUnknown* target) {
    return beginWithGetter(target) || interfaceOf(target, IID_IAssetInformationSrc, &m_source);
  }
  // A category target is marked only through IAssetInformationSrc2: 0 when
  // it answers it but its source cannot be read.
  int beginCategory(IUnknown* target) { return beginWithGetter(target) || !m_sourceWithGetter; }
  bool marks() const { return m_sourceWithGetter || m_source; }
  tResultCode mark(const _GUID& module, IFieldSupport* fields) {
    return m_sourceWithGetter ? m_sourceWithGetter->setInformationSource(module, fields)
                              : m_source->setInformationSource(module, fields);
  }
  tResultCode restore() {
    if (m_sourceWithGetter) return m_sourceWithGetter->setInformationSource(m_saved, m_savedFields);
    return m_source ? m_source->setInformationSource(NULL_GUID, nullptr) : kcomSuccess;
  }

 private:
  int beginWithGetter(IUnknown* target) {
    return interfaceOf(target, IID_IAssetInformationSrc2, &m_sourceWithGetter) &&
           succeeded(m_sourceWithGetter->getInformationSource(&m_saved, &m_savedFields));
  }

  CInterfacePtr<IAssetInformationSrc2> m_sourceWithGetter;
  CInterfacePtr<IAssetInformationSrc> m_source;
  _GUID m_saved = NULL_GUID;
  CInterfacePtr<IFieldSupport> m_savedFields;
};

#endif  // ASSET_STORE_MGR_SOURCE_MARKS_H
