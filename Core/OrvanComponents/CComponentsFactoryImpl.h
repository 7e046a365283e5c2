// CComponentsFactoryImpl: the components factory (IComponentsFactory.h),
// through which every deliverable makes the core objects of this module
// without naming their classes. It has no state of its own.

#ifndef CCOMPONENTS_FACTORY_IMPL_H
#define CCOMPONENTS_FACTORY_IMPL_H

#include "COrvanObjectFactory.h"
#include "IComponentsFactory.h"

// Gathers the making of packs, records, ID lists, streams, queries and pixmaps behind one nested
// interface part, so that callers need only IComponentsFactory. Each operation reports its outcome
// as a tResultCode and delivers the new object through its last parameter, save the record pack
// overload that takes its part descriptions and values after it. The operations do not depend on
// one another, so they can be called in any order.
class CComponentsFactoryImpl : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CComponentsFactoryImpl)
 public:
  CComponentsFactoryImpl();
  ~CComponentsFactoryImpl() override;

  ORVAN_BEGIN_INTERFACE_PART(IComponentsFactory, IComponentsFactory)
  tResultCode createPackInstanceByPointer(unsigned type, const unsigned char* data, int size, IPack** out) override;
  tResultCode createRecPackInstance(IPack** out) override;
  // The argument list comes in by reference, so values read from it here are consumed in the
  // caller's list too. The caller that started the list must also end it.
  tResultCode createRecPackInstance(IPack** out, const tPackPart* parts, va_list& values) override;
  tResultCode createListPackInstance(IPack** out) override;
  tResultCode createPackInstance(IPack** out) override;
  tResultCode createRecordInstance(IRecord** out) override;
  tResultCode createFileRefInstance(IFileRef** out) override;
  tResultCode createMemIDListInstance(IIDList** out) override;
  tResultCode createMemIDListInstanceFromIDs(int* ids, unsigned count, IIDList** out) override;
  tResultCode createUnsortedMemIDListInstance(IUnsortedIDList** out) override;
  tResultCode createMemoryStreamInstance(IDataStream** out) override;
  tResultCode createQueryInstance(IQuery** out) override;
  tResultCode createComplexQueryInstance(IComplexQuery** out) override;
  tResultCode createQueryInstanceFromPack(IPack* pack, IQuery** out) override;
  tResultCode createFileStreamInstance(osFileSpec* path, int unused, int writable, IDataStream** out) override;
  // Offset and length are 64 bits wide, so a part that starts beyond 4 GB of the stream can be
  // named.
  tResultCode createSubStreamInstance(IDataStream* stream, unsigned long long offset, unsigned long long length,
                                      IDataStream** out) override;
  tResultCode createMemoryPixmapInstance(IPixmap** out) override;
  tResultCode createMemoryPixmapFromPackInstance(IPack* pack, unsigned maxWidth, unsigned maxHeight, int withAlpha,
                                                 IPixmap** out) override;
  tResultCode createMemoryPixmapInstanceFromJPEG(void* data, unsigned size, unsigned maxWidth, unsigned maxHeight,
                                                 IPixmap** out) override;
  ORVAN_END_INTERFACE_PART(IComponentsFactory)
};

#endif  // CCOMPONENTS_FACTORY_IMPL_H
