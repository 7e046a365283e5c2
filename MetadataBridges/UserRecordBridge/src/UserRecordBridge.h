// CUserRecordBridge: the metadata bridge that fills a record's person
// fields when the asset being cataloged is itself a user record, an XML
// file whose root element is "VelmoraUserRecord" (in any letter case) and
// whose child elements hold one person's login name, names, company,
// addresses, phone numbers, group and description. A child element of
// another name is read as a record pack in its XML form whose 'Flds' set
// fields as a metadata pack's record does (CMetadataPackUtils.h). Every
// other asset is left alone. It reads only, keeps no state, and answers
// IPlugInModule and IAssetMetadata only: it has no side-cars.

#ifndef USER_RECORD_BRIDGE_H
#define USER_RECORD_BRIDGE_H

#include "COrvanObjectFactory.h"
#include "COrvanTarget.h"
#include "IAssetMetadata.h"
#include "IPlugInModule.h"

class IDOMNode;

class CUserRecordBridge : public COrvanTarget {
  ORVAN_DECLARE_CREATABLE(CUserRecordBridge)
  ORVAN_DECLARE_INTERFACE_MAP()

 public:
  // {A09947F1-4D57-11D7-B71A-0050BAEBA6C7}
  static constexpr _GUID guid = {0xA09947F1, 0x4D57, 0x11D7, {0xB7, 0x1A, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

  // Counts as a live object of the module from construction to
  // destruction.
  CUserRecordBridge();
  ~CUserRecordBridge() override;

  // IPlugInModule: initialize keeps nothing; getUIName gives module string
  // 100 in `language`, else in language 0; getVersion 1; there is nothing
  // to show (showAboutDialog 0, hasSetup 1, showSetupDialog 0 with
  // *changed 0).
  virtual tResultCode initialize(IUnknown* host, IOptions* options);
  virtual tResultCode getUIName(unsigned language, unsigned short** name);
  virtual tResultCode getVersion(unsigned* version);
  virtual tResultCode showAboutDialog();
  virtual tResultCode hasSetup();
  virtual tResultCode showSetupDialog(int* changed);

  // IAssetMetadata. The read sets the fields of a user record and answers
  // 0 for every asset, a record or not: a broken record ends no walk over
  // the bridges. The catalog reference and record ID are not used. The
  // write answers 0x80000001: nothing is written.
  virtual tResultCode readAssetInformation(IAssetAccess* asset, void* reference, unsigned length, int recordID,
                                           IAssetInformation* info);
  virtual tResultCode writeAssetInformation(void* reference, unsigned length, int recordID, IAssetInformation* info,
                                            IAssetAccess* asset);

  ORVAN_BEGIN_INTERFACE_PART(IPlugInModule, IPlugInModule)
  tResultCode initialize(IUnknown* host, IOptions* options) override;
  tResultCode getUIName(unsigned int language, unsigned short** name) override;
  tResultCode getVersion(unsigned int* version) override;
  tResultCode showAboutDialog() override;
  tResultCode hasSetup() override;
  tResultCode showSetupDialog(int* changed) override;
  ORVAN_END_INTERFACE_PART(IPlugInModule)

  ORVAN_BEGIN_INTERFACE_PART(IAssetMetadata, IAssetMetadata)
  tResultCode readAssetInformation(IAssetAccess* access, void* context, unsigned int length, int mode,
                                   IAssetInformation* info) override;
  tResultCode writeAssetInformation(void* context, unsigned int length, int mode, IAssetInformation* info,
                                    IAssetAccess* access) override;
  ORVAN_END_INTERFACE_PART(IAssetMetadata)

 private:
  // One child element of the record: its field's text, or its pack.
  static void readEntry(IDOMNode* element, IAssetInformation* info);
};

#endif  // USER_RECORD_BRIDGE_H
