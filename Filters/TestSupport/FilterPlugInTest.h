// FilterPlugInTest: the GoogleTest fixture of a filter plug-in's tests that
// create the plug-in through the component registry by class ID, as the
// filter manager does, initialise it with the filter tests' host and an
// option set in memory (the configurable filter tests' CMemoryOptions), and
// hand it files that each test writes into a private folder. The
// plug-in's string resources load through the DOM of the core components.

#ifndef FILTER_TEST_SUPPORT_FILTER_PLUG_IN_TEST_H
#define FILTER_TEST_SUPPORT_FILTER_PLUG_IN_TEST_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "FilterModule.h"
#include "FilterTestHost.h"
#include "InstalledLocales.h"
#include "MemoryOptions.h"
#include "RecordingAssetInformation.h"
#include "TestFileAsset.h"
#include "TestFolder.h"
#include "comRegistry.h"
#include "osFileSpec.h"

class FilterPlugInTest : public InstalledLocales {
 protected:
  // The plug-in `plugIn` and the core components module `components` (both
  // paths), and the filter's class ID.
  FilterPlugInTest(std::string plugIn, std::string components, const _GUID& classID)
      : m_plugIn(std::move(plugIn)), m_components(std::move(components)), m_classID(classID) {}

  void SetUp() override {
    InstalledLocales::SetUp();
    // The string cache the base library's start makes in the application.
    ASSERT_EQ(1, xStringInit());
    const osFileSpec plugIn(m_plugIn.c_str()), components(m_components.c_str());
    ASSERT_EQ(1, comregRegisterModule(&components));
    ASSERT_EQ(1, comregRegisterModule(&plugIn));
    ASSERT_EQ(kcomSuccess,
              comGetFramework()->CoCreateInstance(m_classID, IID_IFilter1, reinterpret_cast<void**>(&filter)));
    CInterfacePtr<IPlugInModule> module;
    ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IPlugInModule, reinterpret_cast<void**>(&module)));
    ASSERT_EQ(kcomSuccess, module->initialize(host.unknown(), &options));
    ASSERT_TRUE(folder.ok());
  }
  void TearDown() override {
    filter = nullptr;
    xStringExit();
    InstalledLocales::TearDown();
  }

  // A new information that accepts the filter's fields, kept until the
  // test ends.
  CRecordingAssetInformation* fresh() {
    m_infos.emplace_back(new CRecordingAssetInformation(CRecordingAssetInformation::fieldsOf(filter)));
    return m_infos.back().get();
  }
  tResultCode readFile(const std::string& path, CRecordingAssetInformation* info) {
    CTestFileAsset asset(path);
    return filter->readAssetInformation(&asset, 0, info);
  }
  // Reads `bytes` written to the file `name` of the test's folder.
  tResultCode read(const std::string& name, const std::string& bytes, CRecordingAssetInformation* info) {
    return readFile(folder.writeFile(name, bytes), info);
  }
  // Runs ffmpeg quietly with `arguments`; whether it succeeded.
  static bool ffmpeg(const std::string& arguments) {
    return std::system(("ffmpeg -nostdin -loglevel error -y " + arguments + " 2>/dev/null").c_str()) == 0;
  }

  CFilterTestHost host;
  CMemoryOptions options;
  TestFolder folder;
  CInterfacePtr<IFilter1> filter;

 private:
  const std::string m_plugIn, m_components;
  const _GUID m_classID;
  std::vector<std::unique_ptr<CRecordingAssetInformation>> m_infos;
};

#endif  // FILTER_TEST_SUPPORT_FILTER_PLUG_IN_TEST_H
