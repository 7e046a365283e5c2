// CUserRecordImport: the filter of user-record files (the UserRecordImport
// plug-in), small XML files that describe one person: a root element
// "VelmoraUserRecord" (in any case) whose child elements, named in any
// case, each give one field of the person (login name, names, company,
// addresses, telephone numbers, e-mail addresses, groups). Several
// "E-MailAddress" or "Group" elements give one text, joined by carriage
// returns; of the others the last non-empty one counts. Every record shows
// the built-in icon of files (DefaultFileIcon.h). It only reads.

#ifndef USER_RECORD_IMPORT_H
#define USER_RECORD_IMPORT_H

#include "COrvanObjectFactory.h"
#include "FilterModule.h"

class IAssetAccess;
class IAssetInformation;

// {661B4FF1-DA99-11D6-B6BE-0050BAEBA6C7}
inline constexpr _GUID CLSID_UserRecordImport = {
    0x661B4FF1, 0xDA99, 0x11D6, {0xB6, 0xBE, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

class CUserRecordImport : public CFilterModule {
  ORVAN_DECLARE_CREATABLE(CUserRecordImport)
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CUserRecordImport();

  // 0, or 0x80000008 with no field set for a file that is no user record
  // (no XML declaration at its start, not well-formed, another root).
  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override;
  tResultCode getUIName(unsigned language, unsigned short** name) override;
  tResultCode showAboutDialog() override;

 protected:
  ~CUserRecordImport() override = default;
};

#endif  // USER_RECORD_IMPORT_H
