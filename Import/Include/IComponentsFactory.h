// IComponentsFactory: the one object of OrvanComponents through which every
// deliverable makes the core objects (packs, records, ID lists, streams,
// queries, file references, memory pixmaps) without naming their classes.
// Callers use the plain wrappers of comsComponentsFactory.h.
//
// Every operation creates one object with one reference for the caller and
// returns 0, or returns kcomFailure leaving the out-parameter null. The slot
// order below is the interface's contract.

#ifndef I_COMPONENTS_FACTORY_H
#define I_COMPONENTS_FACTORY_H

#include <cstdarg>

#include "IUnknown.h"

class IComplexQuery;
class IDataStream;
class IFileRef;
class IIDList;
class IPack;
class IPixmap;
class IQuery;
class IRecord;
class IUnsortedIDList;
class osFileSpec;

// {CD9AF710-634E-11D2-A72F-0000C000CDD3}
inline constexpr _GUID CLSID_CComponentsFactory = {
    0xCD9AF710, 0x634E, 0x11D2, {0xA7, 0x2F, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};
// The record object that createRecordInstance makes.
// {64095F44-5C47-11D2-A72C-0000C000CDD3}
inline constexpr _GUID CLSID_CRecordObj = {
    0x64095F44, 0x5C47, 0x11D2, {0xA7, 0x2C, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};
// {77AE2D80-634D-11D2-A72F-0000C000CDD3}
inline constexpr _GUID IID_IComponentsFactory = {
    0x77AE2D80, 0x634D, 0x11D2, {0xA7, 0x2F, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};

// One part of a record pack template: a four-character key and item type.
// A template ends with a part whose key and type are both 0.
struct tPackPart {
  u32 key;
  u32 type;
};

class IComponentsFactory : public IUnknown {
 public:
  virtual tResultCode createPackInstanceByPointer(unsigned type, const unsigned char* data, int size, IPack** out) = 0;
  virtual tResultCode createRecPackInstance(IPack** out) = 0;
  // A record pack with one item per part, each value taken from `values` by
  // its type ('Bool' and 'Long' as int, 'Lo64' as a 64-bit value, 'Dble' as
  // a double, 'gUid' as a _GUID, 'UChr' as a CXString pointer, 'PACK' as a
  // pack pointer that must be null and is skipped).
  virtual tResultCode createRecPackInstance(IPack** out, const tPackPart* parts, va_list& values) = 0;
  virtual tResultCode createListPackInstance(IPack** out) = 0;
  virtual tResultCode createPackInstance(IPack** out) = 0;
  virtual tResultCode createRecordInstance(IRecord** out) = 0;
  virtual tResultCode createFileRefInstance(IFileRef** out) = 0;
  virtual tResultCode createMemIDListInstance(IIDList** out) = 0;
  virtual tResultCode createMemIDListInstanceFromIDs(int* ids, unsigned count, IIDList** out) = 0;
  virtual tResultCode createUnsortedMemIDListInstance(IUnsortedIDList** out) = 0;
  virtual tResultCode createMemoryStreamInstance(IDataStream** out) = 0;
  virtual tResultCode createQueryInstance(IQuery** out) = 0;
  virtual tResultCode createComplexQueryInstance(IComplexQuery** out) = 0;
  virtual tResultCode createQueryInstanceFromPack(IPack* pack, IQuery** out) = 0;
  // The first int is not used; `writable` 0 opens read-only.
  virtual tResultCode createFileStreamInstance(osFileSpec* path, int unused, int writable, IDataStream** out) = 0;
  virtual tResultCode createSubStreamInstance(IDataStream* stream, unsigned long long offset, unsigned long long length,
                                              IDataStream** out) = 0;
  virtual tResultCode createMemoryPixmapInstance(IPixmap** out) = 0;
  virtual tResultCode createMemoryPixmapFromPackInstance(IPack* pack, unsigned maxWidth, unsigned maxHeight,
                                                         int withAlpha, IPixmap** out) = 0;
  virtual tResultCode createMemoryPixmapInstanceFromJPEG(void* data, unsigned size, unsigned maxWidth,
                                                         unsigned maxHeight, IPixmap** out) = 0;

 protected:
  ~IComponentsFactory() = default;
};

#endif  // I_COMPONENTS_FACTORY_H
