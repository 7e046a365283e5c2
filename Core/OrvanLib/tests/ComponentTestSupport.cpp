// The test program's component framework and fixture helpers
// (ComponentTestSupport.h).

#include "ComponentTestSupport.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "COrvanCOM.h"
#include "IComponentsFactory.h"
#include "IDOMDocument.h"
#include "IOrvanErrorInfo.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "runtime/comsComponentsFactoryInternal.h"
#include "uerErrors.h"

namespace {

class ComponentFramework : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_EQ(1, comInit());
    registerTestErrorClasses();
  }
  void TearDown() override {
    uerResetError();
    comsForgetComponentsFactory();
    comExit();
  }
};

const ::testing::Environment* const kFramework = ::testing::AddGlobalTestEnvironment(new ComponentFramework);

// Every case starts without an error pending on the test thread, as in a
// process of its own: the thread keeps its first error, so one that a case
// left untaken would be what the next case's failing call reports.
class NoPendingError : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { uerResetError(); }
};

const bool kNoPendingError = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new NoPendingError);
  return true;
}();

void registerClass(const char* module, const _GUID& clsid) {
  const osFileSpec path = fixturePath(module);
  ASSERT_EQ(1, comregRegister(&path, &clsid, nullptr, nullptr, 0, nullptr));
}

}  // namespace

osFileSpec fixturePath(const char* name) {
  return osFileSpec(std::string(ORVANLIB_FIXTURE_DIR).append("/").append(name).append(".so").c_str());
}

void registerTestErrorClasses() {
#ifdef ERROR_CLASSES_MODULE
  const osFileSpec module(ERROR_CLASSES_MODULE);
  ASSERT_EQ(1, comregRegisterModule(&module));
#else
  registerClass("TestErrors", CLSID_OrvanError);
  registerClass("TestErrors", CLSID_COrvanErrorList);
#endif
  // Loads the module now, so that errors are recorded also while a test
  // makes the memory handles fail.
  for (const _GUID* clsid : {&CLSID_OrvanError, &CLSID_COrvanErrorList}) {
    IUnknown* object = nullptr;
    ASSERT_EQ(kcomSuccess, comregCreateInstance(clsid, &IID_IUnknown, reinterpret_cast<void**>(&object)));
    object->Release();
  }
}

void registerFakeComponents() { registerClass("FakeComponents", CLSID_CComponentsFactory); }

FakeComponentsScope::~FakeComponentsScope() {
  comsForgetComponentsFactory();
  comregUnregister(&CLSID_CComponentsFactory);
}

void registerFakeDOM() { registerClass("FakeDOM", CLSID_CDOMImplementation); }

std::string TestFolder::copyFixture(const char* name, const std::string& relative) const {
  const std::filesystem::path target = path(relative);
  std::filesystem::create_directories(target.parent_path());
  std::filesystem::copy_file(fixturePath(name).getCharBuf(), target, std::filesystem::copy_options::overwrite_existing);
  return target.string();
}
