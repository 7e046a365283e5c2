// How the PDF references (PDFAssetRef.h, PDFImageAssetRef.h) are made of
// a source: a new reference records the access it knows, or loads the
// stored bytes of a data stream; any other source records error 51012,
// and error 1000 is recorded when the object cannot be made. `Ref` is a
// COrvanTarget with recordAccess(IUnknown*) (kcomNoInterface for an
// access it does not know) and loadFromStream(IDataStream*).

#ifndef PDF_REFERENCE_MAKING_H
#define PDF_REFERENCE_MAKING_H

#include <new>

#include "CInterfacePtr.h"
#include "IAssetRef.h"
#include "IDataStream.h"
#include "uerErrors.h"

template <class Ref>
bool makeReference(IUnknown* source, IAssetRef** out) {
  constexpr int kOutOfMemory = 1000;
  constexpr int kUnsupportedSource = 51012;
  *out = nullptr;
  if (!source) return false;
  Ref* const ref = new (std::nothrow) Ref;
  if (!ref) {
    uerNoError(kOutOfMemory);
    return false;
  }
  const tResultCode recorded = ref->recordAccess(source);
  bool made = recorded == kcomSuccess;
  if (recorded == kcomNoInterface) {
    CInterfacePtr<IDataStream> stream;
    if (source->QueryInterface(IID_IDataStream, reinterpret_cast<void**>(&stream)) == kcomSuccess && stream) {
      made = ref->loadFromStream(stream) == kcomSuccess;
    } else {
      uerNoError(kUnsupportedSource);
    }
  }
  if (made) made = ref->ExternalQueryInterface(IID_IAssetRef, reinterpret_cast<void**>(out)) == kcomSuccess;
  ref->ExternalRelease();
  return made;
}

#endif  // PDF_REFERENCE_MAKING_H
