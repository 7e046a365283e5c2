// The PNG filter (PngImport.h): registration, field values, thumbnail,
// embedded metadata and previews. Reading walks the chunks only; pixels are
// decoded for the thumbnail alone.

#include "PngImport.h"

#include <iterator>
#include <memory>

#include "CPNGPixmap.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "MNGPixmap.h"
#include "MacResMgr.h"
#include "PNGInfo.h"
#include "RasterImageFields.h"
#include "SubFilterClassIDs.h"
#include "ommMemory.h"
#include "uerErrors.h"

namespace {

// {FF23B391-3671-11D6-B624-0050BAEBA6C7}
constexpr _GUID kPngImportClass = {0xFF23B391, 0x3671, 0x11D6, {0xB6, 0x24, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

// The same coding as CPNGInfo::m_colorMode, which transferData passes on unchanged.
const u32 kColorModes[] = {0, 1, 2};

const tFieldEntry3 kFields[] = {
    {g_fidFileFormat, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFormatIdentifier, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidThumbnail, 6, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidWidth, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidHeight, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidHorizontalResolution, 3, 0x28, 2, 0, 0, nullptr, 0, nullptr},
    {g_fidVerticalResolution, 3, 0x28, 2, 0, 0, nullptr, 0, nullptr},
    {g_fidColorMode, 7, 0x2A, 0, 0, std::size(kColorModes), kColorModes, 0, nullptr},
    {g_fidICCProfileName, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCopyright, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCreatingSoftware, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAuthor, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDescription, 0, 0x50, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidComments, 0, 0x2F, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidTitle, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
};

// In the order of the format indexes kPNG, kJNG and kMNG. kSignatures follows the same order, so a
// new format needs a row in both.
const tFilterFormatEntry kFormats[] = {
    {"png", 200, "PNGf", "8BIM", "image/png"},
    {"jng", 201, "JNGf", "8BIM", "image/x-jng"},
    {"mng", 202, "MNGf", "8BIM", "video/mng"},
};

const _GUID kFilterCategories[] = {CATID_FilterModule};

const u8 kSignatures[][8] = {
    {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A},
    {0x8B, 0x4A, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A},
    {0x8A, 0x4D, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A},
};

constexpr u32 kStringResource = 0x53545220;  // 'STR '

// A handle released with its owner; null when none was made.
typedef std::unique_ptr<unsigned char*, void (*)(unsigned char**)> tHandle;

// False also when the query itself fails. Callers use it to skip costly work, such as opening the
// fork or decoding pixels, for a value that would not be taken.
bool canSet(IAssetInformation* information, const _GUID& field) {
  int accepted = 0;
  return information->canSetFieldValue(field, &accepted) == kcomSuccess && accepted;
}

}  // namespace

CPngImport::CPngImport()
    : CRasterFilterModule(1, 1, std::size(kFields), kFields, std::size(kFormats), kFormats) {}

int CPngImport::quickTest(IDataStream* stream, unsigned formatIndex) {
  u64 size = 0;
  u8 signature[8] = {};
  // The chain stops at the first failure, so formatIndex is checked before it indexes kSignatures.
  // The seek to 0 makes the test independent of where the stream stood; afterwards the stream
  // stands behind the signature.
  return stream && formatIndex < std::size(kSignatures) && stream->getSize(&size) == kcomSuccess && size >= 9 &&
         stream->setPos(0) == kcomSuccess && stream->read(signature, sizeof signature) == kcomSuccess &&
         std::equal(std::begin(signature), std::end(signature), kSignatures[formatIndex]);
}

tResultCode CPngImport::readAssetInformation(IAssetAccess* asset, unsigned formatIndex,
                                             IAssetInformation* information) {
  CInterfacePtr<IDataStream> stream;
  // Tests the signature of the caller's format only: a JNG file offered with the index of PNG
  // fails here.
  if (!asset || asset->getDataStream(0, &stream) != kcomSuccess || !stream || !quickTest(stream, formatIndex)) {
    return kcomFailure;
  }
  setFileFormat(information, formatIndex);
  CPNGInfo info;
  // On a damaged sequence the record may be partly filled, yet none of it is passed on, and the
  // fork's XMP and IPTC are not read either. The thumbnail is tried regardless.
  if (pngGetInfo(stream, &info)) {
    transferData(asset, info, information);
    readXMP(asset, info, information);
    readIPTC(asset, information);
  }
  getThumbnail(stream, formatIndex, information);
  return kcomSuccess;
}

void CPngImport::transferData(IAssetAccess* asset, const CPNGInfo& info, IAssetInformation* information) {
  setRasterImageFields(information, info.m_width, info.m_height, info.m_horizontalResolution,
                       info.m_verticalResolution);
  information->setFieldEnumValue(g_fidColorMode, int(info.m_colorMode));
  setFieldString(information, g_fidICCProfileName, info.m_iccProfileName);
  setFieldString(information, g_fidCopyright, info.m_texts[kPngCopyright]);
  // Asked first because creatingSoftware opens the resource fork, which is wasted when the field
  // is not accepted.
  if (canSet(information, g_fidCreatingSoftware)) {
    setFieldString(information, g_fidCreatingSoftware, creatingSoftware(asset, info.m_texts[kPngSoftware]));
  }
  setFieldString(information, g_fidAuthor, info.m_texts[kPngAuthor]);
  setFieldString(information, g_fidDescription, info.m_texts[kPngDescription]);
  setFieldString(information, g_fidComments, info.m_texts[kPngComment]);
  setFieldString(information, g_fidTitle, info.m_texts[kPngTitle]);
}

CXString CPngImport::creatingSoftware(IAssetAccess* asset, const CXString& chunks) {
  CMacResFile fork;
  unsigned char** data = nullptr;
  u32 size = 0;
  // The resource holds a length byte followed by that many characters. An empty resource, a zero
  // length byte or one reaching past the data falls back to the chunk's text: with size 6 the
  // length byte may be at most 5.
  if (!fork.open(asset, 0) || !fork.get1IndResource(kStringResource, 0, &data) || !fork.sizeResource(data, &size) ||
      size == 0 || (*data)[0] == 0 || (*data)[0] >= size) {
    return chunks;
  }
  return CXString(static_cast<const unsigned char*>(*data));
}

// Runs the XMP sub-filter up to twice, first on the text chunk's packet and then on the fork's
// resource; one being present does not stop the other.
void CPngImport::readXMP(IAssetAccess* asset, const CPNGInfo& info, IAssetInformation* information) {
  CInterfacePtr<IAssetAccess> packet;
  // Null when the file has no XMP chunk or only a compressed one. The packet's memory belongs to
  // `info`, which the caller keeps alive throughout the sub-filter call.
  if (info.getXMPData() &&
      createAssetAccessFromPtr(const_cast<void*>(info.getXMPData()), info.getXMPDataSize(), nullptr, &packet) ==
          kcomSuccess &&
      packet) {
    callSubFilter(CLSID_XMPFilter, packet, 0, information);
  }
  CInterfacePtr<IAssetAccess> resource;
  {
    // Covers only the lookup, since a file without a fork or without this resource is an ordinary
    // case. The scope ends before the sub-filter runs, so errors raised there are not silenced by
    // it.
    CuerSilentScope silence;
    if (getXMPAssetAccessFromRsrc(asset, &resource) != kcomSuccess) return;
  }
  if (resource) callSubFilter(CLSID_XMPFilter, resource, 0, information);
}

tResultCode CPngImport::getXMPAssetAccessFromRsrc(IAssetAccess* asset, IAssetAccess** out) {
  *out = nullptr;
  CMacResFile fork;
  unsigned char** data = nullptr;
  if (!fork.open(asset, 0) || !fork.get1NamedResource(kPhotoshopResource, kXMPResourceName, &data) || !data) {
    return kcomFailure;
  }
  return createAssetAccessFromHdl(data, nullptr, out);
}

void CPngImport::readIPTC(IAssetAccess* asset, IAssetInformation* information) {
  // Unlike the scope in readXMP, this one lasts to the end of the method and so also covers the
  // IPTC sub-filter.
  CuerSilentScope silence;
  unsigned char** data = nullptr;
  if (getAnpaHdlFromFileRsrc(asset, 1, &data) != kcomSuccess || !data) return;
  // Takes ownership of the handle, so each later exit disposes of it. Declared before `block`
  // because locals are destroyed in reverse order: the asset reading the handle is released first,
  // the handle after it.
  const tHandle iptc(data, ommDisposeHdl);
  CInterfacePtr<IAssetAccess> block;
  if (createAssetAccessFromHdl(iptc.get(), nullptr, &block) == kcomSuccess && block) {
    callSubFilterIPTC(block, 0, information);
  }
}

CInterfacePtr<IPixmap> CPngImport::makePixmap(IDataStream* stream, unsigned formatIndex) {
  CInterfacePtr<IPixmap> pixmap;
  IPixmap* made = nullptr;
  // Each index but kPNG gets the MNG pixmap, so callers must have passed quickTest, which refuses
  // indexes outside the table.
  const int created =
      formatIndex == kPNG ? CPNGPixmap::createPixmap(stream, &made) : CMNGPixmap::newObject(stream, &made);
  if (created) {
    pixmap = made;
    // Drops the reference that came with the new object; the one held by `pixmap` keeps it alive
    // and goes to the caller.
    made->Release();
  }
  return pixmap;
}

void CPngImport::getThumbnail(IDataStream* stream, unsigned formatIndex, IAssetInformation* information) {
  // Must stay ahead of makePixmap: this is the one step of reading that decodes pixels, and it is
  // pointless when the thumbnail is not wanted.
  if (!canSet(information, g_fidThumbnail)) return;
  CInterfacePtr<IPixmap> thumbnail;
  {
    // A file whose pixels do not decode is still read: what the decoder
    // raised concerns no caller.
    CuerSilentScope silence;
    thumbnail = makePixmap(stream, formatIndex);
  }
  if (thumbnail) information->setFieldPixmapValue(g_fidThumbnail, thumbnail);
}

tResultCode CPngImport::getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned, unsigned,
                                   void** preview) {
  // Returns before *preview is written, so the caller's pointer is untouched for another
  // interface; past this line it is null until a picture exists.
  if (type != IID_IPixmap) return kcomNotImplemented;
  *preview = nullptr;
  CInterfacePtr<IDataStream> stream;
  if (!asset || asset->getDataStream(0, &stream) != kcomSuccess || !stream || !quickTest(stream, formatIndex)) {
    return kcomFailure;
  }
  // No silent scope here, unlike in getThumbnail: the picture is what the caller asked for, so the
  // decoder's error stays recorded. On success detach() hands the single reference to the caller.
  CInterfacePtr<IPixmap> pixmap = makePixmap(stream, formatIndex);
  if (!pixmap) return kcomFailure;
  *preview = pixmap.detach();
  return kcomSuccess;
}

ORVAN_IMPLEMENT_CREATABLE(CPngImport, kPngImportClass, "Orvan.Filter.PNG.1", "Orvan PNG Filter", 1,
                          kFilterCategories)
