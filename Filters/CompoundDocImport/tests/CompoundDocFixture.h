// What the tests of the compound-document filter share: the plug-in
// created through the component registry by class ID and initialised, as
// the filter manager does, with the filter tests' host and a private option
// set; assets over compound files that the compound-file and property-set
// writers of Import/tests lay down, each with the name extension, Mac file
// type and creator a case gives it; and the field values a read leaves.

#ifndef COMPOUND_DOC_IMPORT_TESTS_COMPOUND_DOC_FIXTURE_H
#define COMPOUND_DOC_IMPORT_TESTS_COMPOUND_DOC_FIXTURE_H

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AssetAccessStub.h"
#include "CInterfacePtr.h"
#include "CompoundFileBuilder.h"
#include "FilterTestHost.h"
#include "IAssetInformation.h"
#include "IPixmap.h"
#include "IPlugInModule.h"
#include "InstalledLocales.h"
#include "MemoryOptions.h"
#include "PowerPointMarkerPart.h"
#include "PropertySetBuilder.h"
#include "RecordingAssetInformation.h"

// An asset over bytes in memory. Its references are counted, never
// deleted: it lives on the test's stack.
class CDocumentAsset final : public CAssetAccessStub {
 public:
  CDocumentAsset(std::string bytes, std::string extension, std::string macType = "", std::string creator = "")
      : m_bytes(std::move(bytes)),
        m_extension(std::move(extension)),
        m_type(std::move(macType)),
        m_creator(std::move(creator)) {}

  // Whether it answers IPowerPointAssetAccess, as the PowerPoint stores'
  // slides and presentations do.
  bool powerPointAccess = false;
  // Whether its extension and Mac information cannot be asked.
  bool namesFail = false;
  std::atomic<unsigned> opens{0};

  tResultCode QueryInterface(const _GUID& iid, void** out) override;
  u32 AddRef() override { return ++m_references; }
  u32 Release() override { return --m_references; }
  tResultCode getFileNameExtension(unsigned short** extension) override;
  tResultCode getMacFileInfo(unsigned short** type, unsigned short** creator) override;
  int hasDataStream() override { return 0; }
  tResultCode getDataStream(int mode, IDataStream** stream) override;

 private:
  std::string m_bytes, m_extension, m_type, m_creator;
  std::atomic<u32> m_references{1};
  CPowerPointMarkerPart m_powerPointPart{this};
};

// A compound file of `children` whose root storage has the class `clsid`.
std::string compoundFile(const std::vector<CompoundNode>& children, const _GUID& clsid = _GUID{});
// A compound file holding the property-set streams of `sections`: the
// summary set in "\x05SummaryInformation", the document summary and
// user-defined sets in "\x05DocumentSummaryInformation".
std::string propertiesFile(const propertyset::Section& summary, const std::vector<propertyset::Section>& documentSummary,
                           const _GUID& clsid = _GUID{});
// 100-nanosecond units since 1601 of seconds since 1970.
u64 filetimeOf(long long seconds);

inline constexpr _GUID kWordClass = {0x00020906, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr _GUID kExcelClass = {0x00020820, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr _GUID kPowerPointClass = {
    0x64818D10, 0x4F9B, 0x11CF, {0x86, 0xEA, 0x00, 0xAA, 0x00, 0xB9, 0x29, 0xE8}};
inline constexpr _GUID kFlashPixClass = {0x56616700, 0xC154, 0x11CE, {0x85, 0x53, 0x00, 0xAA, 0x00, 0xA1, 0xF9, 0x5B}};
inline constexpr _GUID kUnknownClass = {0x12345678, 0x9ABC, 0xDEF0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};

// The size, the first colour and a digest of every colour of a pixmap of
// 24 or 32 bits; "<none>" for none.
std::string picture(IPixmap* pixmap);
// The picture of a JPEG file.
std::string jpegPicture(const std::string& path);

// A recording information (Filters/TestSupport) that accepts every field of
// the filter's table, kept for the case that reads it.
class CReadInformation {
 public:
  explicit CReadInformation(const CStdSet<_GUID>& fields)
      : m_info(std::make_unique<CRecordingAssetInformation>(fields)) {}
  operator IAssetInformation*() const { return m_info.get(); }
  CRecordingAssetInformation* operator->() const { return m_info.get(); }

 private:
  std::unique_ptr<CRecordingAssetInformation> m_info;
};

class CompoundDocFilter : public InstalledLocales {
 protected:
  void SetUp() override;
  void TearDown() override;

  // An information that accepts every field the filter lists.
  CReadInformation information();
  tResultCode read(IAssetAccess* asset, unsigned row, IAssetInformation* info);
  // The rows that accept the asset, in index order.
  std::vector<unsigned> acceptingRows(CDocumentAsset& asset);
  // The information of a read of `asset` as row `row`, which must succeed.
  CReadInformation readAs(CDocumentAsset& asset, unsigned row);

  // Field values; "<unset>" for a field without one.
  static std::string textOf(IAssetInformation* info, const _GUID& field);
  static bool isSet(IAssetInformation* info, const _GUID& field);
  // The picture of the thumbnail field; null without one.
  static CInterfacePtr<IPixmap> thumbnailOf(const CReadInformation& info);

  CFilterTestHost host;
  CMemoryOptions options;
  CInterfacePtr<IFilter1> filter;
};

#endif  // COMPOUND_DOC_IMPORT_TESTS_COMPOUND_DOC_FIXTURE_H
