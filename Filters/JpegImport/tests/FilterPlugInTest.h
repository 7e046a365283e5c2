// The fixture the filter plug-ins' tests share: the installed locales and
// the string cache, the filter made by class ID from its built module, and
// the thumbnail options with a host to initialise it with: a bare one, or
// the filter tests' host whose format list leads to sub-filter doubles.

#ifndef JPEG_IMPORT_TESTS_FILTER_PLUG_IN_TEST_H
#define JPEG_IMPORT_TESTS_FILTER_PLUG_IN_TEST_H

#include <gtest/gtest.h>

#include "COrvanCOM.h"
#include "CInterfacePtr.h"
#include "IPlugInModule.h"
#include "InstalledLocales.h"
#include "OptionsDouble.h"
#include "RasterFilterOptions.h"
#include "TestUnknown.h"
#include "comRegistry.h"
#include "osFileSpec.h"

class FilterPlugInTest : public InstalledLocales {
 protected:
  // `module`: the path of the built plug-in; `classID`: the filter's class.
  FilterPlugInTest(const char* module, const _GUID& classID) : m_module(module), m_classID(classID) {}

  void SetUp() override {
    InstalledLocales::SetUp();
    ASSERT_EQ(1, xStringInit());
    const osFileSpec plugIn(m_module);
    ASSERT_EQ(1, comregRegisterModule(&plugIn));
    ASSERT_EQ(kcomSuccess,
              comGetFramework()->CoCreateInstance(m_classID, IID_IFilter1, reinterpret_cast<void**>(&filter)));
  }

  void TearDown() override {
    filter = nullptr;
    xStringExit();
    InstalledLocales::TearDown();
  }

  // Initialises the filter with the thumbnail options and `withHost`, by
  // default the bare host.
  void useThumbnails(int source, int size, IUnknown* withHost = nullptr) {
    options.setInteger(thSrcOptionID, source);
    options.setInteger(thSizeOptionID, size);
    CInterfacePtr<IPlugInModule> module;
    ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IPlugInModule, reinterpret_cast<void**>(&module)));
    ASSERT_EQ(kcomSuccess, module->initialize(withHost ? withHost : &host, &options));
  }

  COptionsDouble options;
  CTestUnknown host;
  CInterfacePtr<IFilter1> filter;

 private:
  const char* const m_module;
  const _GUID m_classID;
};

#endif  // JPEG_IMPORT_TESTS_FILTER_PLUG_IN_TEST_H
