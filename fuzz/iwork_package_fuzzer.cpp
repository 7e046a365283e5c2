// Arbitrary bytes cut into named members (FuzzPackageMembers.h) of an
// in-memory package, served through an archive interface over memory in
// place of the ZIP store's, and read as an iWork package: its format and
// its properties with text, then every page's one-page set and the media
// entries of each. The reads must keep their promises: the format test and
// the property pass agree, the per-page lists a slide or sheet opens stay
// of one length, a page set holds one entry of each list, and the pass
// fails only when no page was counted.

#include <cstddef>
#include <cstdint>
#include <string>

#include "CXString.h"
#include "FuzzCheck.h"
#include "FuzzPackageMembers.h"
#include "IArchiveAssetStore.h"
#include "IWorkPackageReader.h"
#include "IWorkProperties.h"
#include "uerErrors.h"

namespace {

// The package's members by name, as the ZIP store's archive interface
// finds them.
class CMemoryArchive final : public IArchiveAssetStore {
 public:
  explicit CMemoryArchive(CFuzzPackage* package) : m_package(package) {}

  tResultCode QueryInterface(const _GUID&, void** out) override {
    *out = nullptr;
    return kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode getContainedAsset(IAssetAccess*, unsigned short* name, IAssetAccess** member) override {
    *member = nullptr;
    const auto found = m_package->members().find(CXString(name).getUTF8String());
    if (found == m_package->members().end()) return kcomFailure;
    *member = &found->second->access;
    return kcomSuccess;
  }
  tResultCode getArchiveAccess(IAssetAccess*, IAssetAccess** archive) override {
    *archive = nullptr;
    return kcomNotImplemented;
  }

 private:
  CFuzzPackage* m_package;
};

void readPages(const CiWorkProperties& props) {
  for (unsigned index = 0; index <= props.pageCount && index < 64; ++index) {
    CiWorkProperties page;
    const int loaded = page.loadSlideProps(index, props);
    fuzzCheck(!loaded || index < props.pageCount);
    if (!loaded) continue;
    fuzzCheck(page.pageCount == 1 && page.texts.size() == 1 && page.notes.size() == 1 && page.images.size() == 1 &&
              page.media.size() == 1 && page.fonts.size() == 1 && page.thumbnails.size() == 1);
    CiWorkProperties again;
    fuzzCheck(again.loadSlideProps(0, page) == 1);
  }
  CXString year, version;
  props.getFormatVersion(&year, &version);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uerSetMode(kuerModeSilent);
  CFuzzPackage package(data, size);
  CMemoryArchive archive(&package);
  unsigned format = kiWorkNone;
  const int known = getIWorkFormat(&package, &archive, &format);
  CiWorkProperties props;
  const int read = getIWorkProperties(&package, &archive, 1, &props);
  if (known && read) fuzzCheck(props.format == format);
  if (!read) {
    fuzzCheck(props.pageCount == 0);
    return 0;
  }
  if (props.format != kiWorkPages) {
    const size_t opened = props.thumbnails.size();
    fuzzCheck(props.images.size() == opened && props.media.size() == opened && props.fonts.size() == opened &&
              props.texts.size() <= opened && props.notes.size() == props.texts.size());
  }
  readPages(props);
  return 0;
}
