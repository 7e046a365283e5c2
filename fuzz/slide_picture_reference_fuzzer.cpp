// Arbitrary bytes as the stored form of a slide picture reference of the
// PowerPoint plug-in: loaded into a reference, shown, resolved inside a
// slide of a presentation that the presentation tests' builder makes in
// memory (a JPEG, a PNG and a compressed EMF on slide 256), saved and
// loaded again. Besides running clean it checks what the reference
// promises: a resolved picture is one of the presentation's, by the UID
// stored, with data to read, and a reference saved again resolves to the
// same picture.
//
// Memory streams come from the built module
// (SLIDE_PICTURE_REFERENCE_FUZZER_COMPONENTS_MODULE).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "AssetAccessStub.h"
#include "CSlide.h"
#include "FuzzBytesAsset.h"
#include "FuzzCheck.h"
#include "FuzzCompoundRoot.h"
#include "IPowerPointAssetAccess.h"
#include "IPowerPointSlideAssetAccess.h"
#include "PowerPointSlideAssetRef.h"
#include "PresentationBuilder.h"
#include "TestPaths.h"
#include "comsComponentsFactory.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

constexpr u32 kMaster = 0x80000000;

const PptPresentation& presentation() {
  static const PptPresentation built = [] {
    PptPresentation made;
    made.slides = {
        {256, slideContainer(kMaster, {pictureShape(1, u"photo.jpg"), pictureShape(2), pictureShape(3)}), {}}};
    made.masters = {{kMaster, mainMasterContainer({}), {}}};
    made.blips = {taggedBlip(0x46A, pptUID(1), "\xFF\xD8\xFF\xE0 jpeg"), taggedBlip(0x6E0, pptUID(2), "\x89PNG png"),
                  metafileBlip(0x3D4, pptUID(3), std::string(300, 'e'))};
    return made;
  }();
  return built;
}

// Slide 256 of the presentation file `host`, as the slide store hands it
// to the picture store: a slide of that store inside its presentation.
class CSlideOfFile final : public CAssetAccessStub, public IPowerPointAssetAccess, public IAssetAccessInAsset {
 public:
  explicit CSlideOfFile(IAssetAccess* host) : m_host(host) {}
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid == IID_IPowerPointAssetAccess) {
      *out = static_cast<IPowerPointAssetAccess*>(this);
    } else if (iid == IID_IAssetAccessInAsset) {
      *out = static_cast<IAssetAccessInAsset*>(this);
    } else {
      *out = iid == IID_IUnknown || iid == IID_IAssetAccess ? static_cast<IAssetAccess*>(this) : nullptr;
    }
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  int hasDataStream() override { return 1; }
  tResultCode getSlide(CSlide* slide) override {
    *slide = CSlide(256, 1);
    return kcomSuccess;
  }
  tResultCode getHostDocument(CObjectHeap**) override { return kcomNotImplemented; }
  tResultCode getSlidePath(unsigned short**) override { return kcomNotImplemented; }
  tResultCode getHostAssetAccess(IAssetAccess** host) override {
    *host = m_host;
    return kcomSuccess;
  }

 private:
  IAssetAccess* const m_host;
};

// A memory stream of the built module holding `bytes`: a reference is
// made from any object that answers IDataStream.
CInterfacePtr<IDataStream> streamOf(const std::string& bytes) {
  CInterfacePtr<IDataStream> stream;
  fuzzCheck(createMemoryStreamInstance(&stream) == kcomSuccess && stream &&
            (bytes.empty() || stream->write(bytes.data(), bytes.size()) == kcomSuccess) &&
            stream->setPos(0) == kcomSuccess);
  return stream;
}

// A new reference loaded from `bytes`, or null when the bytes are none.
CInterfacePtr<IAssetRef> loaded(const std::string& bytes) {
  CInterfacePtr<IAssetRef> ref;
  fuzzCheck(CPowerPointSlideAssetRef::createInstance(streamOf(bytes), &ref) == bool(ref));
  return ref;
}

// The index of the BLIP the picture resolved from `ref` is, or -1 when
// none resolves.
int resolvedPicture(IAssetRef* ref, IAssetAccess* slide) {
  CInterfacePtr<IAssetAccess> picture;
  const tResultCode result = ref->getAccess(0, slide, &picture);
  fuzzCheck((result == kcomSuccess) == bool(picture));
  if (!picture) return -1;
  CInterfacePtr<IPowerPointSlideAssetAccess> ids;
  unsigned number = 0;
  _GUID uid{};
  fuzzCheck(picture->QueryInterface(IID_IPowerPointSlideAssetAccess, reinterpret_cast<void**>(&ids)) == kcomSuccess &&
            ids->getImageIDs(&number, &uid) == kcomSuccess);
  CInterfacePtr<IDataStream> data;
  fuzzCheck(picture->getDataStream(0, &data) == kcomSuccess && data);
  const std::vector<PptBlip>& blips = presentation().blips;
  for (size_t i = 0; i < blips.size(); ++i) {
    if (std::memcmp(&uid, blips[i].uid.data(), sizeof uid) == 0) return int(i);
  }
  fuzzCheck(false);
  return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = fuzzStartComponents(SLIDE_PICTURE_REFERENCE_FUZZER_COMPONENTS_MODULE);
  (void)started;
  static const std::string bytes = presentationFile(presentation());
  static CBytesStream file(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  static CBytesAsset host(&file);
  static CSlideOfFile slide(&host);
  CInterfacePtr<IAssetRef> ref = loaded(std::string(reinterpret_cast<const char*>(data), size));
  if (!ref) {
    uerResetError();
    return 0;
  }
  unsigned short *type = nullptr, *name = nullptr;
  const tResultCode shown = ref->getDisplayString(&type, &name);
  fuzzCheck(shown == kcomSuccess && type && name);
  uStringDispose(type);
  uStringDispose(name);
  const int found = resolvedPicture(ref, &slide);

  const CInterfacePtr<IDataStream> saved = streamOf("");
  fuzzCheck(ref->saveToStream(saved) == kcomSuccess);
  u64 savedSize = 0;
  std::string savedBytes;
  fuzzCheck(saved->getSize(&savedSize) == kcomSuccess && saved->setPos(0) == kcomSuccess);
  savedBytes.resize(savedSize);
  fuzzCheck(savedSize > 0 && saved->read(savedBytes.data(), savedSize) == kcomSuccess);
  CInterfacePtr<IAssetRef> again = loaded(savedBytes);
  fuzzCheck(again && resolvedPicture(again, &slide) == found);
  uerResetError();
  return 0;
}
