// TextImport: the plain-text filter plug-in (TextImport.h), with the text
// preview pixmap of Import/src compiled in.

#include "TextImport.h"

#include <algorithm>
#include <iterator>

#include "CFreeTypeUtilities.h"
#include "CPlainTextOptions.h"
#include "CTextBuffer.h"
#include "CTextPixmap.h"
#include "CXString.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IPixmap.h"
#include "ModuleIdentity.h"
#include "OrvanModule.h"
#include "TextThumbnailFont.h"
#include "intf_IOptions.h"

namespace {

const u32 kColorModes[] = {0, 1, 2};

// A text file has no size of its own: the thumbnail's square is the
// drawing's, not the file's, so neither a size nor a resolution is listed.
const tFieldEntry3 kFields[] = {
    {g_fidFileFormat, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFormatIdentifier, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidThumbnail, 6, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidColorMode, 7, 0x2A, 0, 0, 3, kColorModes, 0, nullptr},
    {g_fidDocumentText, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
};

const tFilterFormatEntry kFormats[] = {{"txt", 200, "TEXT", "R*ch", "text/plain"}};

const _GUID kFilterCategories[] = {CATID_FilterModule};

// The module string that names the plug-in.
constexpr unsigned kNameString = 100;

// The thumbnail: what is read of the text, and how it is drawn.
constexpr u32 kThumbnailUnits = 16000;
constexpr unsigned kThumbnailFontSize = 12;
constexpr unsigned kThumbnailLineSpacing = 110;
constexpr unsigned kThumbnailX = 8;
constexpr unsigned kThumbnailBaseline = 18;
constexpr unsigned char kThumbnailColour[] = {16, 255};  // dark gray, opaque

constexpr int kColorModeBitmap = 0;

// The most a thumbnail's drawing is reduced (the renderer's own bound).
constexpr unsigned kMostReduction = 256;

bool mayBeSet(IAssetInformation* info, const _GUID& field) {
  int accepted = 0;
  return info->canSetFieldValue(field, &accepted) == kcomSuccess && accepted;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CTextImport, COrvanTarget)
ORVAN_INTERFACE_PART(CTextImport, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CTextImport, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CTextImport, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(CTextImport, IID_IFieldSupport4, IFieldSupport4)
ORVAN_INTERFACE_PART(CTextImport, IID_IFilter1, IFilter1)
ORVAN_INTERFACE_PART(CTextImport, IID_IFilter4, IFilter4)
ORVAN_END_INTERFACE_MAP()

CTextImport::CTextImport() : CFilterModule(1, std::size(kFields), kFields, std::size(kFormats), kFormats) {}

tResultCode CTextImport::getUIName(unsigned language, unsigned short** name) {
  return CFilterModule::getUIName(language, kNameString, name);
}

tResultCode CTextImport::showAboutDialog() { return kcomSuccess; }

tResultCode CTextImport::readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) {
  if (!info || !quickTest(asset)) return kcomFailure;
  CPlainTextOptions settings;
  settings.loadOptions(options());
  setFileFormat(info, formatIndex);
  info->setFieldEnumValue(g_fidColorMode, kColorModeBitmap);
  bool outOfMemory = false;
  getDocumentText(asset, settings, info, &outOfMemory);
  // The thumbnail reads the text again: short of memory for the one, the
  // filter does not ask for more.
  if (!outOfMemory) getThumbnail(asset, settings, info);
  return kcomSuccess;
}

tResultCode CTextImport::getPreview(IAssetAccess* asset, unsigned, _GUID type, unsigned, unsigned, void** preview) {
  if (type != IID_IPixmap) return kcomNotImplemented;
  if (!preview || !quickTest(asset)) return kcomFailure;
  CPlainTextOptions settings;
  settings.loadOptions(options());
  IPixmap* pixmap = nullptr;
  if (!getPixmap(asset, settings, unsigned(std::max(settings.renderingSize, 0)), &pixmap)) return kcomFailure;
  *preview = pixmap;
  return kcomSuccess;
}

int CTextImport::getDocumentText(IAssetAccess* asset, const CPlainTextOptions& options, IAssetInformation* info,
                                 bool* outOfMemory) {
  *outOfMemory = false;
  if (!options.addText || (!options.allText && options.maxChars <= 0)) return 1;
  if (!mayBeSet(info, g_fidDocumentText)) return 1;
  CTextBuffer buffer;
  if (!buffer.initFromAsset(asset, options.allText ? 0 : u32(options.maxChars), options.ignoreEmptyLines != 0)) {
    *outOfMemory = buffer.outOfMemory();
    return 0;
  }
  CXString text;
  buffer.getCXString(&text);
  return setFieldString(info, g_fidDocumentText, text) == kcomSuccess;
}

int CTextImport::getPixmap(IAssetAccess* asset, const CPlainTextOptions& options, unsigned maxSide, IPixmap** out) {
  if (options.renderingSize <= 0 || maxSide == 0) return 0;
  CTextBuffer buffer;
  if (!buffer.initFromAsset(asset, kThumbnailUnits, false)) return 0;
  CXString text;
  buffer.getCXString(&text);
  const CThumbnailFaceLease face;
  if (!face.face()) return 0;
  const unsigned drawn = unsigned(options.renderingSize);
  const unsigned reduction = std::clamp(drawn / maxSide, 1u, kMostReduction);
  const unsigned side = (drawn + reduction - 1) / reduction;
  return CTextPixmap::createInstance(side, side, 8, face.face(), text, kThumbnailFontSize, kThumbnailLineSpacing, 0,
                                     kThumbnailX, kThumbnailBaseline, kThumbnailColour, out, reduction);
}

void CTextImport::getThumbnail(IAssetAccess* asset, const CPlainTextOptions& options, IAssetInformation* info) {
  if (!mayBeSet(info, g_fidThumbnail)) return;
  int thumbnailSize = 0;
  IOptions* const filterOptions = this->options();
  if (!filterOptions || filterOptions->getOptionIntegerValue(oidThumbnailSize, &thumbnailSize) != kcomSuccess ||
      thumbnailSize <= 0)
    thumbnailSize = options.renderingSize;
  IPixmap* thumbnail = nullptr;
  if (thumbnailSize <= 0 || !getPixmap(asset, options, unsigned(thumbnailSize), &thumbnail)) return;
  info->setFieldPixmapValue(g_fidThumbnail, thumbnail);
  thumbnail->Release();
}

ORVAN_IMPLEMENT_CREATABLE(CTextImport, CTextImport::guid, "Orvan.Filter.PlainText.1", "Orvan Plain Text Filter", 1,
                          kFilterCategories)
