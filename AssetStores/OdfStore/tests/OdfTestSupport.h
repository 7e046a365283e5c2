// What the OdfStore tests share: the package writer, which lays out the
// members of a package (OdfPackageLayout.h) in the test folder and zips
// them with Info-ZIP zip (the "mimetype" entry first and stored, as the
// format asks), module options with binary values, and a fixture with the
// built ZIP store plug-in, created through the component registry and
// initialised with the filter tests' host, as the packages' opener.

#ifndef ODF_STORE_TESTS_ODF_TEST_SUPPORT_H
#define ODF_STORE_TESTS_ODF_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FilterTestHost.h"
#include "IAssetStore.h"
#include "IODFAssetStore.h"
#include "IPlugInModule.h"
#include "InstalledLocales.h"
#include "OdfPackageWriter.h"
#include "OptionsDouble.h"
#include "TestFileAsset.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "TestUnknown.h"
#include "ZipTestSupport.h"
#include "comRegistry.h"

namespace odf_test {

// Module options holding binary values, as the filter keeps its settings;
// integer and text values are not kept. Lives on the test's stack.
class CBinaryOptions final : public CTestCounted<IOptions> {
 public:
  CBinaryOptions() : CTestCounted(IID_IOptions) {}

  void setBytes(const _GUID& option, const std::string& bytes) { m_values[CXString(option).getUTF8String()] = bytes; }
  // The stored bytes; "<none>" without a value.
  std::string bytes(const _GUID& option) const {
    const auto found = m_values.find(CXString(option).getUTF8String());
    return found == m_values.end() ? "<none>" : found->second;
  }

  tResultCode getOptionIntegerValue(_GUID, int*) override { return kcomFailure; }
  tResultCode getOptionStringValue(_GUID, unsigned short**) override { return kcomFailure; }
  tResultCode getOptionBinaryValueSize(_GUID option, unsigned* size) override {
    const auto found = m_values.find(CXString(option).getUTF8String());
    if (found == m_values.end()) return kcomFailure;
    *size = unsigned(found->second.size());
    return kcomSuccess;
  }
  tResultCode getOptionBinaryValue(_GUID option, void* buffer, unsigned size, unsigned* got) override {
    const auto found = m_values.find(CXString(option).getUTF8String());
    if (found == m_values.end() || size < found->second.size()) return kcomFailure;
    std::memcpy(buffer, found->second.data(), found->second.size());
    *got = unsigned(found->second.size());
    return kcomSuccess;
  }
  tResultCode setOptionIntegerValue(_GUID, int) override { return kcomFailure; }
  tResultCode setOptionStringValue(_GUID, unsigned short*) override { return kcomFailure; }
  tResultCode setOptionBinaryValue(_GUID option, void* data, unsigned size) override {
    ++writes;
    setBytes(option, std::string(static_cast<const char*>(data), size));
    return kcomSuccess;
  }
  tResultCode optionHasValue(_GUID option, int* has) override {
    *has = m_values.count(CXString(option).getUTF8String()) ? 1 : 0;
    return kcomSuccess;
  }

  unsigned writes = 0;

 private:
  void released(u32) override {}

  std::map<std::string, std::string> m_values;
};

// The ZIP store plug-in of the build as the packages' opener.
class OdfStoreTest : public InstalledLocales {
 protected:
  void SetUp() override {
    InstalledLocales::SetUp();
    ASSERT_EQ(1, xStringInit());
    ASSERT_TRUE(folder.ok());
    for (const char* path : {ERROR_CLASSES_MODULE, ZIP_STORE_MODULE, ODF_STORE_MODULE}) {
      const osFileSpec module(path);
      ASSERT_EQ(1, comregRegisterModule(&module)) << path;
    }
    CInterfacePtr<IPlugInModule> store;
    ASSERT_EQ(kcomSuccess,
              comGetFramework()->CoCreateInstance(CLSID_ZipStore, IID_IPlugInModule, reinterpret_cast<void**>(&store)));
    ASSERT_EQ(kcomSuccess, store->initialize(host.unknown(), &storeOptions));
    host.offerModule(CLSID_ZipStore, store);
    ASSERT_EQ(kcomSuccess, store->QueryInterface(IID_IODFAssetStore, reinterpret_cast<void**>(&odf)));
  }
  void TearDown() override {
    odf = nullptr;
    xStringExit();
    InstalledLocales::TearDown();
  }

  std::string write(const std::string& name, const ODFPackage& package) {
    std::string path;
    EXPECT_TRUE(writePackage(folder.root(), name, package, &path)) << name;
    return path;
  }

  TestFolder folder;
  // Before the host, which holds the store that holds them.
  COptionsDouble storeOptions;
  CFilterTestHost host;
  CInterfacePtr<IODFAssetStore> odf;
};

}  // namespace odf_test

#endif  // ODF_STORE_TESTS_ODF_TEST_SUPPORT_H
