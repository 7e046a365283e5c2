// The assets the RTF filter's tests hand it besides plain files in memory
// (TextAssets.h of the plain-text filter's tests): an RTFD package, a
// folder without a data stream that holds its document "TXT.rtf" (or
// nothing).

#ifndef RTF_IMPORT_TESTS_RTF_ASSETS_H
#define RTF_IMPORT_TESTS_RTF_ASSETS_H

#include <string>

#include "TextAssets.h"

class CRtfPackageAsset final : public CTestCounted<CAssetAccessStub> {
 public:
  // A package holding `document` as "TXT.rtf"; null: it holds nothing.
  explicit CRtfPackageAsset(CTextAsset* document) : CTestCounted(IID_IUnknown), m_document(document) {}

  tResultCode getFileNameExtension(unsigned short** out) override {
    return CXString("rtfd").getNewUString(out) ? kcomSuccess : kcomFailure;
  }
  int hasDataStream() override { return 0; }
  tResultCode findRelatedAssetByName(_GUID relation, unsigned short* name, IAssetAccess*, IAssetAccess** out) override {
    *out = nullptr;
    if (!(relation == ID_AssetRelationContains) || !m_document || CXString(name).getUTF8String() != "TXT.rtf")
      return kcomFailure;
    m_document->AddRef();
    *out = m_document;
    return kcomSuccess;
  }

 private:
  void released(u32) override {}

  CTextAsset* m_document;
};

#endif  // RTF_IMPORT_TESTS_RTF_ASSETS_H
