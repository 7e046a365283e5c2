// CAppleIWorkAssetRef (AppleIWorkAssetRef.h).

#include "AppleIWorkAssetRef.h"

#include <new>

#include "CInterfacePtr.h"
#include "FourCharCode.h"
#include "IAppleIWorkAssetAccess.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "IWorkModuleStrings.h"
#include "IWorkPackageReader.h"
#include "InterfaceQueries.h"
#include "upkPack.h"

namespace {

constexpr u32 kPathKey = "IWUP"_4cc;
constexpr u32 kNameKey = "IWON"_4cc;
constexpr u32 kObjectIDKey = "IWID"_4cc;
constexpr u32 kMediaTypeKey = "IWMT"_4cc;

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CAppleIWorkAssetRef, CIWorkPackRef)
ORVAN_INTERFACE_PART(CAppleIWorkAssetRef, IID_IAssetRef, IAssetRef)
ORVAN_END_INTERFACE_MAP()

template <class Init>
int CAppleIWorkAssetRef::create(const Init& init, IAssetRef** out) {
  if (!out) return 0;
  *out = nullptr;
  CAppleIWorkAssetRef* const ref = new (std::nothrow) CAppleIWorkAssetRef;
  if (!ref) {
    iworkOutOfMemory();
    return 0;
  }
  return ref->handOut(init(ref), out);
}

int CAppleIWorkAssetRef::createInstance(IUnknown* source, IAssetRef** out) {
  if (partOf<IAppleIWorkMediaAssetAccess>(source, IID_IAppleIWorkMediaAssetAccess)) {
    return create([&](CAppleIWorkAssetRef* ref) { return ref->initializeFromAccess(source); }, out);
  }
  const CInterfacePtr<IDataStream> stream = partOf<IDataStream>(source, IID_IDataStream);
  if (stream) return createInstance(static_cast<IDataStream*>(stream), out);
  return create([](CAppleIWorkAssetRef*) { return true; }, out);
}

int CAppleIWorkAssetRef::createInstance(IDataStream* stream, IAssetRef** out) {
  return create([&](CAppleIWorkAssetRef* ref) { return ref->loadFromStream(stream) == kcomSuccess; }, out);
}

int CAppleIWorkAssetRef::initializeFromAccess(IUnknown* source) {
  const CInterfacePtr<IAssetAccess> access = partOf<IAssetAccess>(source, IID_IAssetAccess);
  const CInterfacePtr<IAssetAccess2> named = partOf<IAssetAccess2>(source, IID_IAssetAccess2);
  const CInterfacePtr<IAppleIWorkMediaAssetAccess> media =
      partOf<IAppleIWorkMediaAssetAccess>(source, IID_IAppleIWorkMediaAssetAccess);
  CXString path, name;
  unsigned objectID = 0;
  tIWorkMediaType type = 0;
  if (!access || !named || !media ||
      !takeText([&](unsigned short** out) { return access->getNameInContainer(out); }, &path) ||
      !takeText([&](unsigned short** out) { return named->getAssetOriginalName(out); }, &name) ||
      media->getObjectID(&objectID) != kcomSuccess || media->getMediaType(&type) != kcomSuccess) {
    return 0;
  }
  unsigned char** pack = nullptr;
  if (!upkNewRec(&pack) || !upkRecPutUString(pack, kPathKey, path.getUCharPtrReadOnlyTerminated()) ||
      !upkRecPutUString(pack, kNameKey, name.getUCharPtrReadOnlyTerminated()) ||
      !upkRecPutLong(pack, kObjectIDKey, int32(objectID)) || !upkRecPutLong(pack, kMediaTypeKey, int32(type))) {
    upkDispose(pack);
    return 0;
  }
  setPack(pack);
  return 1;
}

bool CAppleIWorkAssetRef::accepts(unsigned char** pack) const {
  return hasKeys(pack, {kPathKey, kNameKey, kObjectIDKey, kMediaTypeKey});
}

CXString CAppleIWorkAssetRef::path() const { return text(kPathKey); }
CXString CAppleIWorkAssetRef::name() const { return text(kNameKey); }
unsigned CAppleIWorkAssetRef::objectID() const { return number(kObjectIDKey); }
unsigned CAppleIWorkAssetRef::mediaType() const { return number(kMediaTypeKey); }

tResultCode CAppleIWorkAssetRef::resolve(IAssetAccess* container, IAssetAccess** out) {
  CInterfacePtr<IAssetAccess> package(container);
  if (partOf<IAppleIWorkPageAssetAccess>(container, IID_IAppleIWorkPageAssetAccess) &&
      container->getContainer(&package) != kcomSuccess) {
    return kcomFailure;
  }
  // A bundle's file in a folder of it is found one folder at a time.
  return package && findPackageFile(package, nullptr, path(), out) ? kcomSuccess : kcomFailure;
}
