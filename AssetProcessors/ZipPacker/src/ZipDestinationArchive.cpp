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

}  // namespace

int CZipDestinationArchive::assure(IAssetStoreMgr* manager, IAssetAccess* container, const CXString& zipFileName,
                                const CXString& name) {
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
  CInterfacePtr<IAssetAccess> model;
  unsigned short* texts[4] = {};
  const CXString values[4] = {name, CXString("ZIP "), CXString("SITx"), CXString("zip")};
  int made = 1;
  for (int index = 0; index < 4; ++index) made = made && values[index].getNewUString(&texts[index]);
  made = made && manager &&
         !failed(manager->createTempAssetAccessFromData(&texts[0], nullptr, nullptr, &texts[1], &texts[2], &texts[3],
                                                        nullptr, nullptr, &model)) &&
         model;
  for (unsigned short* text : texts) uStringDispose(text);
  mode = kzipNewArchive;
  if (!made || failed(container->createRelatedAsset(ID_AssetRelationContains, 0, model, &asset)) || !asset) {
    return 0;
  }
  if (failed(asset->getDataStream(1, &m_stream)) || !m_stream || !list.initFromStream(m_stream, kArchiveEncoding)) {
    undo();
    return 0;
  }
  return 1;
}

int CZipDestinationArchive::finish() {
  if (!list.finishAppendEntriesToStream()) return 0;
  if (mode != kzipExistingArchive) return !failed(m_stream->flush());
  CInterfacePtr<IDataStream> target;
  u64 size = 0;
  return !failed(m_copy.stream()->flush()) && !failed(asset->getDataStream(1, &target)) && target &&
         !failed(target->setPos(0)) && CZipEntryList::copyStream(m_copy.stream(), target) &&
         !failed(m_copy.stream()->getSize(&size)) && !failed(target->setSize(size)) && !failed(target->flush());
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
