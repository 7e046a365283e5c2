/*
 * Starts the locales and string support, registers the components module and the plug-in, and
 * creates the filter that read() hands an in-memory asset to.
 */
#include "XmpPlugInFixture.h"

#include <gtest/gtest.h>

#include "COrvanCOM.h"
#include "JpegTestDoubles.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "osFileSpec.h"

namespace {

// {814B7531-E7F0-11D5-B5E2-0050BAEBA6C7}
constexpr _GUID kXmpImportClass = {0x814B7531, 0xE7F0, 0x11D5, {0xB5, 0xE2, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

}  // namespace

void XmpPlugInFixture::SetUp() {
  InstalledLocales::SetUp();
  ASSERT_EQ(1, xStringInit());
  const osFileSpec plugIn(XMP_IMPORT_MODULE), components(ORVANCOMPONENTS_MODULE_PATH);
  ASSERT_EQ(1, comregRegisterModule(&components));
  ASSERT_EQ(1, comregRegisterModule(&plugIn));
  ASSERT_EQ(kcomSuccess,
            comGetFramework()->CoCreateInstance(kXmpImportClass, IID_IFilter1, reinterpret_cast<void**>(&filter)));
}

void XmpPlugInFixture::TearDown() {
  // The filter goes first, while the string support is still running.
  filter = nullptr;
  xStringExit();
  InstalledLocales::TearDown();
}

tResultCode XmpPlugInFixture::read(const std::string& bytes, IAssetInformation* information) {
  // The asset lives on the stack, so it serves the filter only during this call.
  JpegAsset asset(bytes);
  return filter->readAssetInformation(&asset, 0, information);
}
