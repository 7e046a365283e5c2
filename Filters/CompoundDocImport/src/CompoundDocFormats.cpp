// The format rows, the class-ID lists and the recognition of compound
// files (CompoundDocFormats.h).

#include "CompoundDocFormats.h"

#include <iterator>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "IPowerPointAssetAccess.h"
#include "SSTEntryPoints.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// The class IDs as the files hold them.
const _GUID MS_OutlookTemplateAppGUIDs[] = {{0x0006F046, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}}};
const _GUID MS_OutlookAppGUIDs[] = {{0x00020D0B, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}}};
const _GUID MS_PublisherAppGUIDs[] = {{0x00021201, 0x0000, 0x0000, {0x00, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}}};
const _GUID MS_BinderAppGUIDs[] = {{0x59850400, 0x6664, 0x101B, {0xB2, 0x1C, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B}}};
const _GUID MS_AccessAppGUIDs[] = {{0x00000409, 0x78E1, 0x11D2, {0xB6, 0x0F, 0x00, 0x60, 0x97, 0xC9, 0x98, 0xE7}},
                                   {0x73A4C9C1, 0xD68D, 0x11D0, {0x98, 0xBF, 0x00, 0xA0, 0xC9, 0x0D, 0xC8, 0xD9}}};
const _GUID MS_PowerPointAddInAppGUIDs[] = {
    {0x817246F0, 0x720A, 0x11CF, {0x87, 0x18, 0x00, 0xAA, 0x00, 0x60, 0x26, 0x3B}}};
const _GUID MS_PowerPointAppGUIDs[] = {{0x64818D10, 0x4F9B, 0x11CF, {0x86, 0xEA, 0x00, 0xAA, 0x00, 0xB9, 0x29, 0xE8}},
                                       {0xEA7BAE70, 0xFB3B, 0x11CD, {0xA9, 0x03, 0x00, 0xAA, 0x00, 0x51, 0x0E, 0xA3}},
                                       {0x00044851, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}}};
const _GUID MS_ExcelAppGUIDs[] = {{0x00020820, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}},
                                  {0x00020810, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}}};
const _GUID MS_WordAppGUIDs[] = {{0x00020906, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}},
                                 {0x00020900, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}}};
const _GUID FlashPixAppGUIDs[] = {{0x56616700, 0xC154, 0x11CE, {0x85, 0x53, 0x00, 0xAA, 0x00, 0xA1, 0xF9, 0x5B}}};
const _GUID PictureItAppGUIDs[] = {{0x18B8D020, 0xB4FD, 0x11D0, {0xA9, 0x7E, 0x00, 0xA0, 0xC9, 0x05, 0x41, 0x0D}}};
const _GUID MS_VisioAppGUIDs[] = {{0x00021A00, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}},
                                  {0x00021A01, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}},
                                  {0x00021A11, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}},
                                  {0x00021A12, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}},
                                  {0x00021A13, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}},
                                  {0x00021A14, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}}};
const _GUID ZeissVisionImageAppGUIDs[] = {
    {0xF697757E, 0x21FF, 0x11D2, {0xBE, 0xC0, 0x00, 0x60, 0x08, 0x49, 0x3C, 0x9B}},
    {0x00000095, 0x0096, 0x0000, {0x97, 0x00, 0x00, 0x00, 0x98, 0x00, 0x00, 0x00}},
    {0x00000095, 0x0096, 0x0000, {0xFE, 0xFF, 0xFF, 0xFF, 0x98, 0x00, 0x00, 0x00}}};

template <size_t N>
constexpr tCompDocAppEntry application(u32 owningRow, const _GUID (&ids)[N]) {
  return {owningRow, ids, u32(N)};
}

const tCompDocAppEntry MS_OutlookTemplateApp = application(kCompDocRowOutlookTemplate, MS_OutlookTemplateAppGUIDs);
const tCompDocAppEntry MS_OutlookApp = application(kCompDocRowOutlookMessage, MS_OutlookAppGUIDs);
const tCompDocAppEntry MS_PublisherApp = application(kCompDocRowPublisher, MS_PublisherAppGUIDs);
const tCompDocAppEntry MS_BinderApp = application(kCompDocRowBinder, MS_BinderAppGUIDs);
const tCompDocAppEntry MS_AccessApp = application(kCompDocRowAccessWizard, MS_AccessAppGUIDs);
const tCompDocAppEntry MS_PowerPointAddInApp = application(kCompDocRowPowerPointAddIn, MS_PowerPointAddInAppGUIDs);
const tCompDocAppEntry MS_PowerPointApp = application(kCompDocRowPowerPoint, MS_PowerPointAppGUIDs);
const tCompDocAppEntry MS_ExcelApp = application(kCompDocRowExcel, MS_ExcelAppGUIDs);
const tCompDocAppEntry MS_WordApp = application(kCompDocRowWord, MS_WordAppGUIDs);
const tCompDocAppEntry GenericCompDoc = {kCompDocRowGeneric, nullptr, 0};
const tCompDocAppEntry FlashPixApp = application(kCompDocRowFlashPix, FlashPixAppGUIDs);
const tCompDocAppEntry MS_PictureItApp = application(kCompDocRowPictureIt, PictureItAppGUIDs);
const tCompDocAppEntry MS_VisioApp = application(kCompDocRowVisio, MS_VisioAppGUIDs);
const tCompDocAppEntry AutodeskRevitApp = {kCompDocRowRevit, nullptr, 0};
const tCompDocAppEntry ZeissVisionImageApp = application(kCompDocRowZeiss, ZeissVisionImageAppGUIDs);

bool inList(const tCompDocAppEntry& list, const _GUID& clsid) {
  for (u32 i = 0; i < list.count; ++i) {
    if (list.classIds[i] == clsid) return true;
  }
  return false;
}

CXString takeText(unsigned short* units) {
  CXString text(units);
  uStringDispose(units);
  return text;
}

// The extension, Mac file type and creator of one asset, each asked once,
// silently: the manager asks every row about every file.
class CAssetNames {
 public:
  enum tKind { kExtension, kFileType, kCreator };

  explicit CAssetNames(IAssetAccess* asset) : m_asset(asset) {}

  // 1 when the asset could be asked; *matches whether its name of `kind`
  // equals row `row`'s, ignoring case.
  int matches(tKind kind, unsigned row, bool* matches) {
    if (!ask(kind)) return 0;
    const tFilterFormatEntry& format = g_supportedFormats[row];
    const char* rowText = kind == kExtension ? format.extension : kind == kFileType ? format.macType : format.macCreator;
    const CXString& own = kind == kExtension ? m_extension : kind == kFileType ? m_type : m_creator;
    *matches = own.equals(CXString(rowText ? rowText : ""), kStringCompareIgnoreCase);
    return 1;
  }

 private:
  int ask(tKind kind) {
    CuerSilentScope silent;
    if (kind == kExtension && !m_extensionAsked) {
      unsigned short* units = nullptr;
      m_extensionAsked = true;
      m_extensionKnown = m_asset->getFileNameExtension(&units) == kcomSuccess;
      if (units) m_extension = takeText(units);
    } else if (kind != kExtension && !m_macInfoAsked) {
      unsigned short *type = nullptr, *creator = nullptr;
      m_macInfoAsked = true;
      m_macInfoKnown = m_asset->getMacFileInfo(&type, &creator) == kcomSuccess;
      if (type) m_type = takeText(type);
      if (creator) m_creator = takeText(creator);
    }
    return kind == kExtension ? m_extensionKnown : m_macInfoKnown;
  }

  IAssetAccess* m_asset;
  bool m_extensionAsked = false, m_extensionKnown = false;
  bool m_macInfoAsked = false, m_macInfoKnown = false;
  CXString m_extension, m_type, m_creator;
};

// 1 when the asset could be asked; *matched whether it matches the row by
// one of `kinds`, asked in order until one matches.
template <size_t N>
int matchesByAny(CAssetNames& names, unsigned row, const CAssetNames::tKind (&kinds)[N], bool* matched) {
  *matched = false;
  for (const CAssetNames::tKind kind : kinds) {
    if (!names.matches(kind, row, matched)) return 0;
    if (*matched) return 1;
  }
  return 1;
}

const CAssetNames::tKind kAllNames[] = {CAssetNames::kExtension, CAssetNames::kFileType, CAssetNames::kCreator};
const CAssetNames::tKind kExtensionOrType[] = {CAssetNames::kExtension, CAssetNames::kFileType};

// The owning row of a list claims a file of its class unless a sibling row
// matches the file by extension or Mac file type.
int ownerClaims(CAssetNames& names, unsigned index) {
  const tCompDocAppEntry* list = g_formatApplications[index];
  if (list->owningRow != index) return 0;
  for (unsigned row = 0; row < kCompDocFormatCount; ++row) {
    bool matched = false;
    if (row == index || g_formatApplications[row] != list) continue;
    if (!matchesByAny(names, row, kExtensionOrType, &matched) || matched) return 0;
  }
  return 1;
}

bool answersPowerPointAccess(IAssetAccess* asset) {
  CInterfacePtr<IUnknown> access;
  CuerSilentScope silent;
  return asset->QueryInterface(IID_IPowerPointAssetAccess, reinterpret_cast<void**>(&access)) == kcomSuccess &&
         access;
}

}  // namespace

const tFilterFormatEntry g_supportedFormats[kCompDocFormatCount] = {
    {"oft", 216, "", "", "application/msoutlook"},
    {"msg", 217, "", "", "application/msoutlook"},
    {"pub", 211, "ALB3", "ALD3", "application/mspublisher"},
    {"obd", 213, "", "", "application/msbinder"},
    {"obz", 212, "", "", "application/msbinder"},
    {"obt", 210, "", "", "application/msbinder"},
    {"adp", 218, "", "", "application/msaccess"},
    {"mdz", 208, "", "", "application/msaccess"},
    {"ppa", 214, "PPPA", "PPT3", "application/mspowerpoint"},
    {"pwz", 207, "", "PPT3", "application/mspowerpoint"},
    {"pot", 206, "PPOT", "PPT3", "application/mspowerpoint"},
    {"pps", 215, "PPSS", "PPT3", "application/mspowerpoint"},
    {"ppt", 205, "SLD8", "PPT3", "application/mspowerpoint"},
    {"xla", 204, "XLA8", "XCEL", "application/msexcel"},
    {"xlt", 203, "sLS8", "XCEL", "application/msexcel"},
    {"xls", 202, "XLS8", "XCEL", "application/msexcel"},
    {"wiz", 209, "", "", "application/msword"},
    {"dot", 201, "W8TN", "MSWD", "application/msword"},
    {"doc", 200, "W8BN", "MSWD", "application/msword"},
    {"", 219, "", "", "application/compounddocument"},
    {"fpx", 220, "FPix", "", "image/vnd.fpx"},
    {"mix", 221, "", "", "application/pictureit"},
    {"vsd", 222, "", "", "application/msvisio"},
    {"rfa", 223, "", "", "application/x-rfa"},
    {"zvi", 224, "", "", "application/x-zvi"},
    {"ppt", 10015, "SLD3", "PPT3", "application/mspowerpoint"},
};

const tCompDocAppEntry* const g_formatApplications[kCompDocFormatCount] = {
    &MS_OutlookTemplateApp, &MS_OutlookApp,    &MS_PublisherApp,       &MS_BinderApp,     &MS_BinderApp,
    &MS_BinderApp,          &MS_AccessApp,     &MS_AccessApp,          &MS_PowerPointAddInApp,
    &MS_PowerPointApp,      &MS_PowerPointApp, &MS_PowerPointApp,      &MS_PowerPointApp, &MS_ExcelApp,
    &MS_ExcelApp,           &MS_ExcelApp,      &MS_WordApp,            &MS_WordApp,       &MS_WordApp,
    &GenericCompDoc,        &FlashPixApp,      &MS_PictureItApp,       &MS_VisioApp,      &AutodeskRevitApp,
    &ZeissVisionImageApp,   &MS_PowerPointApp,
};

int isSupportedApp(const _GUID& clsid, unsigned index) {
  if (index >= kCompDocFormatCount) return 0;
  if (index != kCompDocRowGeneric) return inList(*g_formatApplications[index], clsid);
  for (const tCompDocAppEntry* list : g_formatApplications) {
    if (inList(*list, clsid)) return 0;
  }
  return 1;
}

int quickTest(IAssetAccess* asset, unsigned index) {
  if (!asset || index >= kCompDocFormatCount) return 0;
  if ((index == kCompDocRowPowerPoint || index == kCompDocRowPowerPointStore) &&
      answersPowerPointAccess(asset) != (index == kCompDocRowPowerPointStore)) {
    return 0;
  }
  unsigned isStorage = 0;
  _GUID clsid{};
  {
    CuerSilentScope silent;
    if (sstIsStructuredStorage(asset, &isStorage) != kcomSuccess || !isStorage ||
        sstGetClassStorage(asset, &clsid) != kcomSuccess) {
      return 0;
    }
  }
  CAssetNames names(asset);
  bool matched = false;
  if (clsid == _GUID{}) {
    return index != kCompDocRowGeneric && matchesByAny(names, index, kAllNames, &matched) && matched;
  }
  if (!isSupportedApp(clsid, index)) return 0;
  if (index == kCompDocRowGeneric || index == kCompDocRowFlashPix || index == kCompDocRowPictureIt) return 1;
  if (!matchesByAny(names, index, kExtensionOrType, &matched)) return 0;
  return matched || ownerClaims(names, index);
}
