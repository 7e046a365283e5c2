// The shared test support of the compound-document filter
// (CompoundDocFixture.h).

#include "CompoundDocFixture.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "COrvanCOM.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "ICompoundDocumentFilter.h"
#include "IDataStream.h"
#include "IPowerPointAssetAccess.h"
#include "PropertySets.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "ofiFiles.h"
#include "uStringUtils.h"

namespace {

// The string call reports success as 0, so its result is translated here into the component result
// codes. The text is taken up to its first null character.
tResultCode newText(const std::string& text, unsigned short** out) {
  return uStringNewFromCharString(text.c_str(), out) == 0 ? kcomSuccess : kcomFailure;
}

}  // namespace

// An asset answers the PowerPoint interface only while powerPointAccess is set, and then with a
// separate part object. The reference is counted on the asset in either case, as the part lives
// inside it.
tResultCode CDocumentAsset::QueryInterface(const _GUID& iid, void** out) {
  if (iid == IID_IUnknown || iid == IID_IAssetAccess) {
    *out = static_cast<IAssetAccess*>(this);
  } else {
    *out = powerPointAccess && iid == IID_IPowerPointAssetAccess ? &m_powerPointPart : nullptr;
  }
  // A refusal has stored null in the output and counts no reference.
  if (!*out) return kcomNoInterface;
  AddRef();
  return kcomSuccess;
}

tResultCode CDocumentAsset::getFileNameExtension(unsigned short** extension) {
  return namesFail ? kcomFailure : newText(m_extension, extension);
}

tResultCode CDocumentAsset::getMacFileInfo(unsigned short** type, unsigned short** creator) {
  if (namesFail) return kcomFailure;
  // The creator is asked only once the type has been made, and either failing fails the call.
  return newText(m_type, type) == kcomSuccess && newText(m_creator, creator) == kcomSuccess ? kcomSuccess
                                                                                             : kcomFailure;
}

// The mode is ignored. Each call makes a new stream over a copy of the bytes, so readers never
// share a position, and counts itself first, so that a test can prove a file was not opened.
tResultCode CDocumentAsset::getDataStream(int, IDataStream** stream) {
  ++opens;
  if (createMemoryStreamInstance(stream) != kcomSuccess) return kcomFailure;
  // Writing leaves the position at the end, so the stream is set back to 0 before a reader gets
  // it.
  return (*stream)->write(m_bytes.data(), m_bytes.size()) == kcomSuccess ? (*stream)->setPos(0) : kcomFailure;
}

std::string compoundFile(const std::vector<CompoundNode>& children, const _GUID& clsid) {
  CompoundFileBuilder builder;
  std::string file = builder.build(children);
  // Entry 0 of the directory is the root storage, and the class ID lies 80 bytes into a directory
  // entry. The offset is known only after build has laid the file out, so the class is patched in
  // afterwards.
  std::memcpy(&file[builder.entryOffset(0) + 80], &clsid, sizeof clsid);
  return file;
}

std::string propertiesFile(const propertyset::Section& summary, const std::vector<propertyset::Section>& documentSummary,
                           const _GUID& clsid) {
  std::vector<CompoundNode> streams = {compoundStream(u"\x0005SummaryInformation", propertyset::stream({summary}))};
  // Without document summary sections the second stream is left out altogether, not written empty.
  if (!documentSummary.empty()) {
    // The literal is split because D is a hexadecimal digit: unsplit, the escape would swallow it
    // and name another character. The S of the summary stream's name is no such digit, so that
    // name needs no split.
    streams.push_back(compoundStream(u"\x0005"
                                     u"DocumentSummaryInformation",
                                     propertyset::stream(documentSummary)));
  }
  return compoundFile(streams, clsid);
}

// The offset is the seconds from 1601 to 1970, so 0 gives 116444736000000000. It is added while
// the value is still signed, which lets seconds before 1970 be negative.
u64 filetimeOf(long long seconds) { return u64(seconds + 11644473600ll) * 10000000ull; }

void CompoundDocFilter::SetUp() {
  // The application folder is this program's own (CMakeLists.txt): its etc
  // folder holds the icons. The folders are fixed by their first use, so
  // the executable is recorded before anything asks for one.
  static const int started = ofiInit(std::filesystem::read_symlink("/proc/self/exe").c_str());
  // The static above is set once in the process, so later tests check the stored result of that
  // one start.
  ASSERT_EQ(1, started);
  InstalledLocales::SetUp();
  // The string cache the base library's start makes in the application;
  // the plug-in's texts load through the DOM of the core components.
  ASSERT_EQ(1, xStringInit());
  const osFileSpec plugIn(COMPOUND_DOC_IMPORT_MODULE), components(ORVANCOMPONENTS_MODULE_PATH);
  // Both modules must be in the registry before the filter is created, since CoCreateInstance
  // finds it by class ID alone.
  ASSERT_EQ(1, comregRegisterModule(&components));
  ASSERT_EQ(1, comregRegisterModule(&plugIn));
  ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_CompoundDocumentFilter, IID_IFilter1,
                                                             reinterpret_cast<void**>(&filter)));
  CInterfacePtr<IPlugInModule> module;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IPlugInModule, reinterpret_cast<void**>(&module)));
  // The filter keeps using these options after this call. They are a member declared before the
  // filter, so they outlive it.
  ASSERT_EQ(kcomSuccess, module->initialize(host.unknown(), &options));
}

void CompoundDocFilter::TearDown() {
  // The filter goes first, while the string cache and the options it may still use exist. The rest
  // is undone in the reverse order of SetUp.
  filter = nullptr;
  xStringExit();
  InstalledLocales::TearDown();
}

CReadInformation CompoundDocFilter::information() {
  return CReadInformation(CRecordingAssetInformation::fieldsOf(filter));
}

tResultCode CompoundDocFilter::read(IAssetAccess* asset, unsigned row, IAssetInformation* info) {
  return filter->readAssetInformation(asset, row, info);
}

std::vector<unsigned> CompoundDocFilter::acceptingRows(CDocumentAsset& asset) {
  std::vector<unsigned> rows;
  for (unsigned row = 0; row < 26; ++row) {
    // A new information for each row, so that a field set by an accepting row cannot be taken for
    // one set by a refusing row after it.
    const CReadInformation info = information();
    const tResultCode result = read(&asset, row, info);
    EXPECT_TRUE(result == kcomSuccess || result == kcomFailure) << row;
    if (result == kcomSuccess) {
      rows.push_back(row);
    } else {
      // A refused row sets nothing.
      EXPECT_FALSE(isSet(info, g_fidFileFormat)) << row;
    }
  }
  return rows;
}

CReadInformation CompoundDocFilter::readAs(CDocumentAsset& asset, unsigned row) {
  CReadInformation info = information();
  // An EXPECT, because a function that returns a value cannot use ASSERT. After a failed read the
  // caller still gets the information, with whatever was set.
  EXPECT_EQ(kcomSuccess, read(&asset, row, info));
  return info;
}

std::string CompoundDocFilter::textOf(IAssetInformation* info, const _GUID& field) {
  unsigned short* text = nullptr;
  // The marker keeps a field without a value apart from one that holds an empty text.
  if (info->getFieldStringValue(field, &text) != kcomSuccess || !text) return "<unset>";
  const std::string utf8 = CXString(text).getUTF8String();
  uStringDispose(text);
  return utf8;
}

// A call that fails counts as a field that is not set.
bool CompoundDocFilter::isSet(IAssetInformation* info, const _GUID& field) {
  int set = 0;
  return info->isFieldValueSet(field, &set) == kcomSuccess && set;
}

CInterfacePtr<IPixmap> CompoundDocFilter::thumbnailOf(const CReadInformation& info) {
  return info->pixmap(g_fidThumbnail);
}

std::string picture(IPixmap* pixmap) {
  unsigned bits = 0, width = 0, height = 0;
  if (!pixmap) return "<none>";
  // Fewer than 24 bits have no three colour bytes to read, so the depth itself becomes the result:
  // 8 bits give "<8 bits>".
  if (pixmap->getInfo(&bits, &width, &height) != kcomSuccess || bits < 24) return "<" + std::to_string(bits) + " bits>";
  std::string pixels(size_t(width) * height * (bits / 8), '\0');
  if (pixmap->getPixelsInRect(0, 0, width, height, unsigned(pixels.size()), pixels.data()) != kcomSuccess) {
    return "<unreadable>";
  }
  // A digest of the colours keeps failure messages short.
  u64 digest = 1469598103934665603ull;
  // Steps one pixel at a time but takes in only its first three bytes, so the fourth byte of a
  // 32-bit pixel has no effect. The casts to u8 keep bytes from 0x80 up from being sign-extended.
  for (size_t at = 0; at < pixels.size(); at += bits / 8) {
    for (size_t c = 0; c < 3; ++c) digest = (digest ^ u8(pixels[at + c])) * 1099511628211ull;
  }
  char first[16];
  std::snprintf(first, sizeof first, "%02x%02x%02x", u8(pixels[0]), u8(pixels[1]), u8(pixels[2]));
  return std::to_string(width) + "x" + std::to_string(height) + " " + first + " " + std::to_string(digest);
}

std::string jpegPicture(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  CInterfacePtr<IPixmap> pixmap;
  if (bytes.empty() || createMemoryPixmapInstanceFromJPEG(bytes.data(), unsigned(bytes.size()), 0, 0, &pixmap) !=
                           kcomSuccess) {
    return "<none>";
  }
  return picture(pixmap);
}
