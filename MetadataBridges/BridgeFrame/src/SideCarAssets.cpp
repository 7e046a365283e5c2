// The side-car files of the metadata bridges as assets (SideCarAssets.h).

#include "SideCarAssets.h"

#include <optional>

#include "CInterfacePtr.h"
#include "IDataStream.h"
#include "ofiFiles.h"
#include "uStringUtils.h"

namespace {

// POSIX paths are at most this long; the bridges ask for no longer one.
constexpr unsigned kPathSize = 1024;

// The UTF-16 copy of an optional text: absent stays absent (null), so the
// manager leaves that property unset.
class COptionalText {
 public:
  explicit COptionalText(const char* text) {
    if (text) m_text.emplace(CXString(text));
  }
  // Whether the text is absent or was copied.
  bool ok() const { return !m_text || m_text->get(); }
  // The argument for the manager: null when absent.
  unsigned short** argument() {
    m_units = m_text ? m_text->get() : nullptr;
    return m_text ? &m_units : nullptr;
  }

 private:
  std::optional<CSideCarText> m_text;
  unsigned short* m_units = nullptr;
};

}  // namespace

CSideCarText::CSideCarText(const CXString& text) {
  if (!text.getNewUString(&m_units)) m_units = nullptr;
}

CSideCarText::~CSideCarText() {
  if (m_units) uStringDispose(m_units);
}

int sideCarAssetName(IAssetAccess* asset, CXString* name) {
  unsigned short* units = nullptr;
  if (!asset || asset->getNameInContainer(&units) != kcomSuccess || !units) return 0;
  *name = CXString(units);
  uStringDispose(units);
  return 1;
}

int findSideCar(IAssetAccess* container, const CXString& name, IAssetAccess* from, IAssetAccess** sideCar) {
  *sideCar = nullptr;
  const CSideCarText wanted(name);
  return container && wanted.get() &&
         container->findRelatedAssetByName(ID_AssetRelationContains, wanted.get(), from, sideCar) == kcomSuccess &&
         *sideCar;
}

int createEmptySideCar(IAssetStoreMgr* manager, IAssetAccess* container, const CXString& name, const char* macType,
                       const char* macCreator, const char* extension, IAssetAccess** sideCar) {
  *sideCar = nullptr;
  if (!manager || !container) return 0;
  CSideCarText units(name);
  COptionalText type(macType), creator(macCreator), ending(extension);
  unsigned short* nameUnits = units.get();
  if (!nameUnits || !type.ok() || !creator.ok() || !ending.ok()) return 0;
  CInterfacePtr<IAssetAccess> model;
  if (manager->createTempAssetAccessFromData(&nameUnits, nullptr, nullptr, type.argument(), creator.argument(),
                                             ending.argument(), nullptr, nullptr, &model) != kcomSuccess ||
      !model)
    return 0;
  if (container->createRelatedAsset(ID_AssetRelationContains, 0, model, sideCar) != kcomSuccess || !*sideCar) return 0;
  // A store that finds the name taken (a file that appeared since the
  // look-up, a dangling link) makes a numbered one instead, which is no
  // side-car of the asset: it goes again.
  CXString made;
  if (sideCarAssetName(*sideCar, &made) && made == name) return 1;
  (*sideCar)->deleteAsset();
  (*sideCar)->Release();
  *sideCar = nullptr;
  return 0;
}

int replaceStreamContent(IDataStream* stream, const unsigned char* bytes, u32 size) {
  return stream->setPos(0) == kcomSuccess && stream->setSize(0) == kcomSuccess &&
         stream->write(bytes, size) == kcomSuccess && stream->flush() == kcomSuccess;
}

int replaceSideCarContent(IAssetAccess* sideCar, const unsigned char* bytes, u32 size) {
  CInterfacePtr<IUnixFileAssetAccess2> file;
  if (sideCar->QueryInterface(IID_IUnixFileAssetAccess2, reinterpret_cast<void**>(&file)) == kcomSuccess && file) {
    char path[kPathSize];
    return file->getPathname(path, sizeof path) == kcomSuccess && ofiReplaceFile(CXString(path), bytes, size);
  }
  CInterfacePtr<IDataStream> stream;
  return sideCar->getDataStream(1, &stream) == kcomSuccess && stream && replaceStreamContent(stream, bytes, size);
}
