// What the tests of the TIFF and EXIF filters share: the plug-in registered
// and its filters created by class ID, as the filter manager creates them;
// an asset whose data stream keeps what a filter writes into it; and
// memory informations that take the fields of the EXIF map.

#ifndef TIFF_IMPORT_TESTS_EXIF_FILTER_TEST_SUPPORT_H
#define TIFF_IMPORT_TESTS_EXIF_FILTER_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "AssetAccessStub.h"
#include "CInterfacePtr.h"
#include "IAssetInformation.h"
#include "IDataStream.h"
#include "InstalledLocales.h"
#include "TestUnknown.h"

// An asset over one memory stream of OrvanComponents: what a filter writes
// into its data is there when it is read again.
class CStreamAsset final : public CTestCounted<CAssetAccessStub> {
 public:
  explicit CStreamAsset(const std::string& bytes);
  // An asset over `stream` itself.
  explicit CStreamAsset(IDataStream* stream);

  // The data as they now are.
  std::string bytes();

  int hasDataStream() override { return 1; }
  tResultCode getDataStream(int mode, IDataStream** out) override;

 private:
  void released(u32) override {}

  CInterfacePtr<IDataStream> m_stream;
};

// The TiffImport plug-in registered, with the installed languages, in a
// time zone west of UTC.
class TiffImportPlugIn : public InstalledLocales {
 protected:
  void SetUp() override;

  // The filter of `classID` as interface `iid`; null when refused.
  template <class Interface>
  static CInterfacePtr<Interface> createFilter(const _GUID& classID, const _GUID& iid) {
    CInterfacePtr<Interface> filter;
    EXPECT_EQ(kcomSuccess, createInstance(classID, iid, reinterpret_cast<void**>(&filter)));
    return filter;
  }

 private:
  static tResultCode createInstance(const _GUID& classID, const _GUID& iid, void** out);
};

// A memory information that takes every field of the EXIF map but those
// of `refused`.
CInterfacePtr<IAssetInformation> exifInformation(const std::vector<const _GUID*>& refused = {});

// The field's value in the information, or nothing.
std::optional<std::string> stringField(IAssetInformation* info, const _GUID& field);
std::optional<double> realField(IAssetInformation* info, const _GUID& field);
std::optional<unsigned> dateField(IAssetInformation* info, const _GUID& field);
std::optional<bool> booleanField(IAssetInformation* info, const _GUID& field);
// The fields of the map that have a value.
std::vector<std::string> setFieldNames(IAssetInformation* info);

// Replaces the field's value.
void setString(IAssetInformation* info, const _GUID& field, const char* utf8);
void setReal(IAssetInformation* info, const _GUID& field, double value);
void setDate(IAssetInformation* info, const _GUID& field, unsigned value);
void setBoolean(IAssetInformation* info, const _GUID& field, bool value);

// The Unix time of a local "YYYY-MM-DD HH:MM:SS".
unsigned localTime(const char* text);

#endif  // TIFF_IMPORT_TESTS_EXIF_FILTER_TEST_SUPPORT_H
