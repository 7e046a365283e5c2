// The components factory (CComponentsFactoryImpl.h).
//
// Every operation creates its object, asks it for the interface it hands
// out and runs the object's initialising operation. A failing step records
// its error (this module's 14 when no object can be made, 13 when the
// object lacks the interface; the initialising operation records its own),
// drops the object and hands out nothing.

#include "CComponentsFactoryImpl.h"

#include "CComplexQuery.h"
#include "CFileRef.h"
#include "CInterfacePtr.h"
#include "CMemIDList.h"
#include "CMemUnsortedIDList.h"
#include "CMemoryPixmap.h"
#include "CMemoryStream.h"
#include "CPack.h"
#include "CQuery.h"
#include "CRecordObj.h"
#include "CSubStream.h"
#include "CUnixFileStream.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "ModuleIdentity.h"
#include "OrvanComponentsErrors.h"
#include "comsHandOut.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

// A new object that `create()` makes (a COrvanTarget with one reference, or
// null), as `Interface` in *out, after `init(object)` succeeded: 0, or
// kcomFailure with *out null.
template <class Interface, class Create, class Init>
tResultCode createObject(Create create, const _GUID& iid, Interface** out, Init init) {
  *out = nullptr;
  COrvanTarget* const object = create();
  if (!object) return comResultOf(uerNoError(kcomsErrCannotCreate));
  Interface* made = nullptr;
  if (!comsHandOut(object, iid, &made)) return kcomFailure;
  if (comFailed(init(made))) {
    made->Release();
    return kcomFailure;
  }
  *out = made;
  return kcomSuccess;
}

template <class Init>
tResultCode createPack(IPack** out, Init init) {
  return createObject(CPack::CreateObject, IID_IPack, out, init);
}

// Stores the next value of `values` under the part's key, by the part's
// item type.
tResultCode putTemplateValue(IPack* pack, const tPackPart& part, va_list& values) {
  switch (part.type) {
    case "Bool"_4cc:
      return pack->putBool(part.key, va_arg(values, int));
    case "Long"_4cc:
      return pack->putLong(part.key, va_arg(values, int));
    case "Lo64"_4cc:
      return pack->putUInt64(part.key, va_arg(values, unsigned long long));
    case "Dble"_4cc:
      return pack->putDouble(part.key, va_arg(values, double));
    case "gUid"_4cc:
      return pack->putGUID(part.key, va_arg(values, _GUID));
    case "UChr"_4cc: {
      const CXString* const text = va_arg(values, const CXString*);
      return text ? pack->putString(part.key, *text) : comResultOf(uerNoError(kcomsErrInvalidArgument));
    }
    case "PACK"_4cc:
      // Nested packs cannot be given in a template; a null one stands for
      // no item.
      return va_arg(values, IPack*) ? comResultOf(uerNoError(kcomsErrUnsupportedTemplateItem)) : kcomSuccess;
    default:
      return comResultOf(uerNoError(kcomsErrUnsupportedTemplateItem));
  }
}

tResultCode noInit(IUnknown*) { return kcomSuccess; }

// Reads `object`'s state from `pack` through its IObjectPack.
tResultCode loadFromPack(IUnknown* object, IPack* pack) {
  CInterfacePtr<IObjectPack> objectPack;
  if (comFailed(object->QueryInterface(IID_IObjectPack, reinterpret_cast<void**>(&objectPack)))) {
    return comResultOf(uerNoError(kcomsErrNoInterface));
  }
  return objectPack->initFromPack(pack);
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CComponentsFactoryImpl, COrvanTarget)
ORVAN_INTERFACE_PART(CComponentsFactoryImpl, IID_IComponentsFactory, IComponentsFactory)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CComponentsFactoryImpl, IComponentsFactory)
ORVAN_IMPLEMENT_CREATABLE(CComponentsFactoryImpl, CLSID_CComponentsFactory, "Orvan.coms.ComponentsFactory.1",
                          "Orvan Components public object factory")

CComponentsFactoryImpl::CComponentsFactoryImpl() { increaseModuleUsage(__FILE__, __LINE__); }

CComponentsFactoryImpl::~CComponentsFactoryImpl() { decreaseModuleUsage(__FILE__, __LINE__); }

tResultCode CComponentsFactoryImpl::XIComponentsFactory::createPackInstanceByPointer(unsigned type,
                                                                                     const unsigned char* data,
                                                                                     int size, IPack** out) {
  // A negative size would read as a size of gigabytes.
  if (size < 0) {
    *out = nullptr;
    return comResultOf(uerNoError(kcomsErrInvalidArgument));
  }
  return createPack(out, [&](IPack* pack) { return pack->initFromPtr(type, data, unsigned(size)); });
}

tResultCode CComponentsFactoryImpl::XIComponentsFactory::createRecPackInstance(IPack** out) {
  return createPack(out, [](IPack* pack) { return pack->initRec(); });
}

tResultCode CComponentsFactoryImpl::XIComponentsFactory::createRecPackInstance(IPack** out, const tPackPart* parts,
                                                                               va_list& values) {
  if (!out || !parts) {
    if (out) *out = nullptr;
    return comResultOf(uerNoError(kcomsErrInvalidArgument));
  }
  return createPack(out, [&](IPack* pack) {
    tResultCode result = pack->initRec();
    for (; !comFailed(result) && (parts->key || parts->type); ++parts) result = putTemplateValue(pack, *parts, values);
    return result;
  });
}

tResultCode CComponentsFactoryImpl::XIComponentsFactory::createListPackInstance(IPack** out) {
  return createPack(out, [](IPack* pack) { return pack->initList(); });
}

tResultCode CComponentsFactoryImpl::XIComponentsFactory::createPackInstance(IPack** out) {
  return createPack(out, [](IPack*) { return kcomSuccess; });
}

tResultCode CComponentsFactoryImpl::XIComponentsFactory::createRecordInstance(IRecord** out) {
  return createObject(CRecordObj::CreateObject, IID_IRecord, out, [](IRecord*) { return kcomSuccess; });
}

tResultCode CComponentsFactoryImpl::XIComponentsFactory::createFileRefInstance(IFileRef** out) {
  return createObject(CFileRef::CreateObject, IID_IFileRef, out, [](IFileRef*) { return kcomSuccess; });
}

tResultCode CComponentsFactoryImpl::XIComponentsFactory::createMemIDListInstance(IIDList** out) {
  return createObject(CMemIDList::newInstance, IID_IIDList, out, noInit);
}

tResultCode CComponentsFactoryImpl::XIComponentsFactory::createMemIDListInstanceFromIDs(int* ids, unsigned count,
                                                                                        IIDList** out) {
  CMemIDList* list = nullptr;
  return createObject([&] { return list = CMemIDList::newInstance(); }, IID_IIDList, out,
                      [&](IIDList*) { return comResultOf(list->initFromIDs(ids, count)); });
}

tResultCode CComponentsFactoryImpl::XIComponentsFactory::createUnsortedMemIDListInstance(IUnsortedIDList** out) {
  return createObject(CMemUnsortedIDList::newInstance, IID_IUnsortedIDList, out, noInit);
}

tResultCode CComponentsFactoryImpl::XIComponentsFactory::createMemoryStreamInstance(IDataStream** out) {
  return createObject([]() -> COrvanTarget* { return new (std::nothrow) CMemoryStream; }, IID_IDataStream, out,
                      [](IDataStream*) { return kcomSuccess; });
}

tResultCode CComponentsFactoryImpl::XIComponentsFactory::createQueryInstance(IQuery** out) {
  return createObject(CQuery::newInstance, IID_IQuery1, out, noInit);
}

tResultCode CComponentsFactoryImpl::XIComponentsFactory::createComplexQueryInstance(IComplexQuery** out) {
  // CComplexQuery::newInstance records error 1000 itself, which stays the
  // thread's error.
  return createObject(CComplexQuery::newInstance, IID_IComplexQuery, out, noInit);
}

tResultCode CComponentsFactoryImpl::XIComponentsFactory::createQueryInstanceFromPack(IPack* pack, IQuery** out) {
  *out = nullptr;
  if (!pack) return comResultOf(uerNoError(kcomsErrInvalidArgument));
  // A simple query is tried first, silently, so that a complex query's pack
  // leaves no error behind.
  tResultCode result = createObject(CQuery::newInstance, IID_IQuery1, out, [&](IQuery* query) {
    CuerSilentScope silent;
    return loadFromPack(query, pack);
  });
  if (comFailed(result)) {
    result = createObject(CComplexQuery::newInstance, IID_IQuery1, out,
                          [&](IQuery* query) { return loadFromPack(query, pack); });
  }
  return result;
}

tResultCode CComponentsFactoryImpl::XIComponentsFactory::createFileStreamInstance(osFileSpec* path, int, int writable,
                                                                                  IDataStream** out) {
  if (!path) {
    *out = nullptr;
    return comResultOf(uerNoError(kcomsErrInvalidArgument));
  }
  return comResultOf(CUnixFileStream::open(*path, writable, 0, out));
}

tResultCode CComponentsFactoryImpl::XIComponentsFactory::createSubStreamInstance(IDataStream* stream,
                                                                                 unsigned long long offset,
                                                                                 unsigned long long length,
                                                                                 IDataStream** out) {
  return comResultOf(CSubStream::create(stream, offset, length, out));
}

tResultCode CComponentsFactoryImpl::XIComponentsFactory::createMemoryPixmapInstance(IPixmap** out) {
  return comResultOf(CMemoryPixmap::newObject(out));
}

tResultCode CComponentsFactoryImpl::XIComponentsFactory::createMemoryPixmapFromPackInstance(
    IPack* pack, unsigned maxWidth, unsigned maxHeight, int withAlpha, IPixmap** out) {
  return comResultOf(CMemoryPixmap::newObject(pack, maxWidth, maxHeight, withAlpha, out));
}

tResultCode CComponentsFactoryImpl::XIComponentsFactory::createMemoryPixmapInstanceFromJPEG(void* data, unsigned size,
                                                                                            unsigned maxWidth,
                                                                                            unsigned maxHeight,
                                                                                            IPixmap** out) {
  return comResultOf(CMemoryPixmap::newObject(data, size, maxWidth, maxHeight, out));
}
