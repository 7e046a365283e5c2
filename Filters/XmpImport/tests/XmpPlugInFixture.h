// The fixture of the tests of the XMP filter plug-in: the built plug-in
// created through the component registry by class ID, as the filter
// manager creates it, with the installed locales and the components
// factory of the built OrvanComponents.

#ifndef XMP_IMPORT_TESTS_XMP_PLUG_IN_FIXTURE_H
#define XMP_IMPORT_TESTS_XMP_PLUG_IN_FIXTURE_H

#include <string>

#include "CInterfacePtr.h"
#include "FilterModule.h"
#include "InstalledLocales.h"

class IAssetInformation;

class XmpPlugInFixture : public InstalledLocales {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The filter's reading of `bytes` as the data stream of an asset.
  tResultCode read(const std::string& bytes, IAssetInformation* information);

  CInterfacePtr<IFilter1> filter;
};

#endif  // XMP_IMPORT_TESTS_XMP_PLUG_IN_FIXTURE_H
