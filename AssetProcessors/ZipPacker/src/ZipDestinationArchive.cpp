// The archive of a packing run (ZipDestinationArchive.h).

#include "ZipDestinationArchive.h"

#include "IAssetAccess.h"
#include "IAssetStoreMgr.h"
#include "ZipEntryEncoder.h"
#include "comsComponentsFactory.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

constexpr tMultiByteEncoding kArchiveEncoding = 20200;

bool failed(int32 result) { return comFailed(result); }

// A new asset in `container` made after a temporary model of a ZIP file
// named `name` (the store may number the name to make it free).
int makeArchiveAsset(IAssetStoreMgr* manager, IAssetAccess* container, const CXString& name, IAssetAccess** made) {
  CInterfacePtr<IAssetAccess> model;
  unsigned short* texts[4] = {};
  const CXString values[4] = {name, CXString("ZIP "), CXString("SITx"), CXString("zip")};
  int ok = 1;
  for (int index = 0; index < 4; ++index) ok = ok && values[index].getNewUString(&texts[index]);
  ok = ok && manager &&
       !failed(manager->createTempAssetAccessFromData(&texts[0], nullptr, nullptr, &texts[1], &texts[2], &texts[3],
                                                      nullptr, nullptr, &model)) &&
       model;
  for (unsigned short* text : texts) uStringDispose(text);
  return ok && !failed(container->createRelatedAsset(ID_AssetRelationContains, 0, model, made)) && *made;
}

CXString nameInContainer(IAssetAccess* asset) {
  unsigned short* units = nullptr;
  if (failed(asset->getNameInContainer(&units)) || !units) return CXString();
  const CXString name(units);
  uStringDispose(units);
  return name;
}

// Writes the whole of `from` into the data stream of `asset`; success flag.
int writeWhole(IDataStream* from, IAssetAccess* asset) {
  CInterfacePtr<IDataStream> target;
  u64 size = 0;
  return !failed(from->flush()) && !failed(asset->getDataStream(1, &target)) && target && !failed(target->setPos(0)) &&
         CZipEntryList::copyStream(from, target) && !failed(from->getSize(&size)) && !failed(target->setSize(size)) &&
         !failed(target->flush());
}

}  // namespace

int CZipDestinationArchive::assure(IAssetStoreMgr* manager, IAssetAccess* container, const CXString& zipFileName,
                                const CXString& name) {
  m_manager = manager;
  m_container = container;
  if (!zipFileName.isEmpty() && useExisting(container, zipFileName)) return 1;
  asset = nullptr;
  m_stream = nullptr;
  return create(manager, container, name);
}

int CZipDestinationArchive::useExisting(IAssetAccess* container, const CXString& zipFileName) {
  unsigned short* name = nullptr;
  CInterfacePtr<IAssetAccess> found;
  {
    CuerSilentScope silent;
    if (!zipFileName.getNewUString(&name) ||
        failed(container->findRelatedAssetByName(ID_AssetRelationContains, name, nullptr, &found)) || !found) {
      uStringDispose(name);
      return 0;
    }
  }
  uStringDispose(name);
  int isZip = 0;
  if (!isZipArchive(found, 0, &isZip)) return 0;
  if (isZip) {
    asset = found;
    mode = kzipExistingArchive;
    return copyAssetToTempStream(found, &m_copy) && list.initFromStream(m_copy.stream(), kArchiveEncoding);
  }
  CInterfacePtr<IDataStream> current;
  u64 size = 0;
  if (failed(found->getDataStream(0, &current)) || !current || failed(current->getSize(&size)) || size) return 0;
  current = nullptr;
  if (failed(found->getDataStream(1, &m_stream)) || !m_stream) return 0;
  asset = found;
  mode = kzipReusedEmptyFile;
  return list.initFromStream(m_stream, kArchiveEncoding);
}

int CZipDestinationArchive::create(IAssetStoreMgr* manager, IAssetAccess* container, const CXString& name) {
  mode = kzipNewArchive;
  if (!makeArchiveAsset(manager, container, name, &asset)) return 0;
  if (failed(asset->getDataStream(1, &m_stream)) || !m_stream || !list.initFromStream(m_stream, kArchiveEncoding)) {
    undo();
    return 0;
  }
  return 1;
}

int CZipDestinationArchive::finish() {
  if (!list.finishAppendEntriesToStream()) return 0;
  if (mode != kzipExistingArchive) return !failed(m_stream->flush());
  return replaceExisting();
}

// Writing over the archive itself would leave it damaged when a write
// failed part way, so the new archive is written into a file of its own
// beside it first. The existing one is deleted only when that is
// complete, and the new one then takes its name. A store that cannot
// rename could not give the new file that name, and one that hands out
// the existing file again makes none beside it: there the archive is
// written over in place, as the only way left.
int CZipDestinationArchive::replaceExisting() {
  const CXString name = nameInContainer(asset);
  CInterfacePtr<IAssetAccess> replacement;
  CInterfacePtr<IAssetAccess4> renamable;
  unsigned short* text = nullptr;
  if (name.isEmpty() || !name.getNewUString(&text)) return 0;
  int done = makeArchiveAsset(m_manager, m_container, name, &replacement);
  // A store that handed out the existing file again has nothing beside it.
  int same = 0;
  const bool beside = done &&
                      !failed(replacement->QueryInterface(IID_IAssetAccess4, reinterpret_cast<void**>(&renamable))) &&
                      renamable && (failed(replacement->isSameAsset(asset, &same)) || !same);
  if (done && !beside) {
    if (!same) replacement->deleteAsset();
    done = writeWhole(m_copy.stream(), asset);
  } else if (done) {
    done = writeWhole(m_copy.stream(), replacement) && !failed(asset->deleteAsset());
    if (!done) replacement->deleteAsset();
  }
  if (done && beside) {
    asset = replacement;
    // Should the name not be had, the complete archive keeps the free name
    // the store gave it, which its asset answers.
    CuerSilentScope silent;
    renamable->rename(text, 0);
  }
  uStringDispose(text);
  return done;
}

void CZipDestinationArchive::undo() {
  list.removeAll();
  if (mode == kzipReusedEmptyFile && m_stream) {
    m_stream->setSize(0);
    m_stream->flush();
  }
  m_stream = nullptr;
  if (mode == kzipNewArchive && asset) asset->deleteAsset();
  asset = nullptr;
}
