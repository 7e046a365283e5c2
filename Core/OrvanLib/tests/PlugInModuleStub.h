// A plug-in module that provides nothing but its name: the answers of
// IPlugInModule (IPlugInModule.h) for a test module that needs no set-up,
// has no version, about box or set-up dialog. Test modules derive their
// IPlugInModule from it and answer getUIName.

#ifndef ORVANLIB_TESTS_PLUG_IN_MODULE_STUB_H
#define ORVANLIB_TESTS_PLUG_IN_MODULE_STUB_H

#include "IPlugInModule.h"

class CPlugInModuleStub : public IPlugInModule {
 public:
  tResultCode initialize(IUnknown*, IOptions*) override { return kcomSuccess; }
  tResultCode getVersion(unsigned int*) override { return kcomNotImplemented; }
  tResultCode showAboutDialog() override { return kcomNotImplemented; }
  // 1: no set-up.
  tResultCode hasSetup() override { return 1; }
  tResultCode showSetupDialog(int*) override { return kcomNotImplemented; }
};

#endif  // ORVANLIB_TESTS_PLUG_IN_MODULE_STUB_H
