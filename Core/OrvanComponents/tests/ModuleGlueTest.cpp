// The module glue (Import/src): the test program's own copy, with classes
// of its own, and the copies in OrvanComponents and in probe modules built
// from one source.

#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "COrvanCOM.h"
#include "COrvanObjectFactory.h"
#include "ComponentCategories.h"
#include "ComponentTestSupport.h"
#include "ModuleIdentity.h"
#include "ModuleProbe.h"
#include "OrvanComponentsTestSupport.h"
#include "OrvanModule.h"
#include "TestPaths.h"
#include "TestStrings.h"
#include "comRegistry.h"
#include "ofiFiles.h"
#include "osuSharedLibrary.h"
#include "uiuLanguage.h"

namespace {

// Exercises the module entry points three ways: called directly in the test program, looked up by
// name in the OrvanComponents library, and indirectly through objects of probe modules. For the
// direct calls the program defines three factories, which DllGetClassObject finds by class ID and
// DllRegisterServer walks through. Living factory references and objects make DllCanUnloadNow
// answer 1 instead of 0. That usage state, gModuleSpec and the registry are shared by the tests,
// so a reference or registration left behind can change what a later test sees.
constexpr _GUID kGlueClass = {0x5EC0DE20, 0x0000, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 1}};
constexpr _GUID kBareClass = {0x5EC0DE20, 0x0000, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 2}};
constexpr _GUID kRefusingClass = {0x5EC0DE20, 0x0000, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 3}};
// No factory in this program has this ID, so asking for it takes the path where no class matches.
constexpr _GUID kUnknownClass = {0x5EC0DE20, 0x0000, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 4}};
constexpr _GUID CATID_GlueTest = {0x5EC0DE21, 0x0000, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0}};
constexpr _GUID IID_IGlueObject = {0x5EC0DE22, 0x0000, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0}};

class IGlueObject : public IUnknown {
 public:
  virtual int answer() = 0;

 protected:
  // Not public, so an object cannot be deleted through an interface pointer; it goes away through
  // Release.
  ~IGlueObject() = default;
};

// A creatable class of the test program, under CATID_GlueTest.
class CGlueObject : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CGlueObject)
 public:
  // Counts the object as module usage until the destructor takes it back. The two calls must stay
  // paired: without this one, DllCanUnloadNow would answer 0 while an object is still alive.
  CGlueObject() { increaseModuleUsage(__FILE__, __LINE__); }
  ~CGlueObject() override { decreaseModuleUsage(__FILE__, __LINE__); }

  ORVAN_BEGIN_INTERFACE_PART(IGlueObject, IGlueObject)
  int answer() override { return 42; }
  ORVAN_END_INTERFACE_PART(IGlueObject)
};

// Shared by the factories of kGlueClass and kRefusingClass. The bare factory is given no
// categories, so its class is not expected in the category listing.
const _GUID kGlueCategories[] = {CATID_GlueTest};

ORVAN_BEGIN_INTERFACE_MAP(CGlueObject, COrvanTarget)
ORVAN_INTERFACE_PART(CGlueObject, IID_IGlueObject, IGlueObject)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CGlueObject, IGlueObject)
ORVAN_IMPLEMENT_CREATABLE(CGlueObject, kGlueClass, "Orvan.Test.Glue.1", "Glue test object", 1, kGlueCategories)

// A factory without a create function.
COrvanObjectFactory gBareFactory(nullptr, kBareClass, "Orvan.Test.Bare.1", "No objects", 0, nullptr, 0, nullptr);

// A factory whose registration fails while gRefuseRegistration is set.
bool gRefuseRegistration = false;
class CRefusingFactory : public COrvanObjectFactory {
 public:
  using COrvanObjectFactory::COrvanObjectFactory;
  // While the flag is set this returns 0 without calling the base, whatever doRegister says, so
  // unregistering is refused too.
  int UpdateRegistry(int doRegister) override {
    return gRefuseRegistration ? 0 : COrvanObjectFactory::UpdateRegistry(doRegister);
  }
};
CRefusingFactory gRefusingFactory(nullptr, kRefusingClass, "Orvan.Test.Refusing.1", "Refuses", 0, nullptr, 1,
                                  kGlueCategories);

typedef CInterfacePtr<IClassFactory> tFactoryRef;
typedef CInterfacePtr<IGlueObject> tGlueRef;

// The classes registered under CATID_GlueTest.
std::vector<_GUID> glueCategoryClasses() {
  // Four slots are enough for the two classes this program puts in the category. Only the first
  // `returned` entries are copied, as the rest of the array is uninitialised.
  _GUID classes[4];
  unsigned returned = 0, total = 0;
  EXPECT_EQ(1, comregGetComponentsOfCategory(&CATID_GlueTest, classes, 4, &returned, &total));
  return std::vector<_GUID>(classes, classes + returned);
}

bool contains(const std::vector<_GUID>& classes, const _GUID& clsid) {
  return std::find(classes.begin(), classes.end(), clsid) != classes.end();
}

// Resolves symbolic links, because getcwd reports the physical folder while a test folder may be
// reached through a link. If realpath fails, the path is used as given.
std::string realFolder(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? resolved : path;
}

// Runs with the working folder set to `folder`, which the file layer also
// takes for the folder the process started in.
class CWorkingFolder {
 public:
  // With a null buffer getcwd allocates the string itself, hence the free in the destructor. The
  // initialiser runs before chdir, so it records the old folder.
  explicit CWorkingFolder(const std::string& folder) : previous_(getcwd(nullptr, 0)) {
    EXPECT_EQ(0, chdir(folder.c_str()));
    // Has to come after chdir, since the file layer takes the folder current at this call as its
    // starting folder.
    EXPECT_EQ(1, ofiInit(nullptr));
  }
  ~CWorkingFolder() {
    EXPECT_EQ(0, chdir(previous_));
    free(previous_);
  }

 private:
  char* previous_;
};

osFileSpec probePath(const char* name) {
  return osFileSpec(std::string(ORVANCOMPONENTS_PROBE_DIR).append("/").append(name).append(".so").c_str());
}

class ModuleGlue : public OrvanComponentsTest {};

TEST_F(ModuleGlue, TheProgramAnswersForItself) {
  EXPECT_STREQ("OrvanComponentsTests", getModuleName());
  EXPECT_EQ(&gModuleSpec, getModuleRsrcFile());
  EXPECT_EQ(kcomNotImplemented, getModuleVersionString());
  unsigned language = 0;
  // The language is set and read back on a thread of its own. The join comes before the check, so
  // the write to `language` is finished when it is compared.
  std::thread([&] {
    uiuSetModuleDefaultLanguage(5);
    language = getModuleDefaultLanguage();
  }).join();
  EXPECT_EQ(5u, language);
}

TEST_F(ModuleGlue, InitialisingMakesThePathAbsolute) {
  TestFolder folder;
  {
    // Declared inside the life of `folder`, so the process has left the test folder before
    // TestFolder is destroyed.
    CWorkingFolder inFolder(folder.path());
    // The second call must give the same path again, not one with the folder put in front twice.
    for (int call = 0; call < 2; ++call) {
      EXPECT_EQ(1, DllInitModule("lib/Thing.so"));
      EXPECT_EQ(realFolder(folder.path()) + "/lib/Thing.so", utf8Of(gModuleSpec.path));
      EXPECT_STREQ("Strings", getModuleRsrcFile()->name);
    }
  }
  EXPECT_EQ(1, DllInitModule("/opt/app/lib/Thing.so"));
  CXString path;
  // The expected result is 0 although the path is filled in, unlike DllInitModule, where 1 is
  // expected.
  EXPECT_EQ(0, getModuleFileSpec(&path));
  EXPECT_EQ("/opt/app/lib/Thing.so", utf8Of(path));
}

TEST_F(ModuleGlue, ClassObjectsOnlyForTheModulesClasses) {
  // The variable's own address serves as a non-null marker that no factory can have, so the check
  // below can tell "left alone" from "set to null".
  IClassFactory* untouched = reinterpret_cast<IClassFactory*>(&untouched);
  IClassFactory* factory = untouched;
  EXPECT_EQ(kcomNoInterface, DllGetClassObject(kUnknownClass, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
  EXPECT_EQ(untouched, factory);

  // A known class asked for an interface its factory lacks hands out no
  // reference.
  void* other = nullptr;
  EXPECT_EQ(kcomNoInterface, DllGetClassObject(kGlueClass, IID_IGlueObject, &other));
  EXPECT_EQ(nullptr, other);
  // Answers 0 only if the refused request left no reference to the factory behind.
  EXPECT_EQ(0, DllCanUnloadNow());

  tFactoryRef held;
  ASSERT_EQ(kcomSuccess, DllGetClassObject(kGlueClass, IID_IClassFactory, reinterpret_cast<void**>(&held)));
  void* unknown = nullptr;
  ASSERT_EQ(kcomSuccess, DllGetClassObject(kGlueClass, IID_IUnknown, &unknown));
  // Both interfaces are expected at the same address, so the raw pointer can be compared with the
  // held one. Being raw, it needs the explicit Release that follows.
  EXPECT_EQ(static_cast<void*>(static_cast<IClassFactory*>(held)), unknown);
  static_cast<IUnknown*>(unknown)->Release();
}

TEST_F(ModuleGlue, UnloadingIsAllowedOnlyWithoutObjectsAndOutsideFactories) {
  EXPECT_EQ(0, DllCanUnloadNow());
  tFactoryRef factory;
  ASSERT_EQ(kcomSuccess, DllGetClassObject(kGlueClass, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
  EXPECT_EQ(1, DllCanUnloadNow());
  tGlueRef object;
  ASSERT_EQ(kcomSuccess, factory->CreateInstance(nullptr, IID_IGlueObject, reinterpret_cast<void**>(&object)));
  // From here the object alone keeps the module in use: the answer stays 1 without the factory and
  // drops to 0 once the object is released too.
  factory = nullptr;
  EXPECT_EQ(1, DllCanUnloadNow());
  EXPECT_EQ(42, object->answer());
  object = nullptr;
  EXPECT_EQ(0, DllCanUnloadNow());
}

TEST_F(ModuleGlue, CreateInstanceIgnoresTheOuterObjectAndDropsUnfitObjects) {
  tFactoryRef factory;
  ASSERT_EQ(kcomSuccess, DllGetClassObject(kGlueClass, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
  tGlueRef object;
  // The factory stands in as the outer object. The call still succeeds, so a non-null outer
  // neither causes a refusal nor changes the object.
  ASSERT_EQ(kcomSuccess, factory->CreateInstance(factory, IID_IGlueObject, reinterpret_cast<void**>(&object)));
  EXPECT_EQ(42, object->answer());
  object = nullptr;

  void* out = nullptr;
  EXPECT_EQ(kcomNoInterface, factory->CreateInstance(nullptr, IID_IPack, &out));
  EXPECT_EQ(nullptr, out);
  // No matching LockServer(0) follows, yet DllCanUnloadNow answers 0 below: a lock does not count
  // as module usage.
  EXPECT_EQ(kcomSuccess, factory->LockServer(1));
  factory = nullptr;
  // The object made for the failed request is gone.
  EXPECT_EQ(0, DllCanUnloadNow());

  // The class object itself can be had; only creating an instance fails, as this factory has no
  // create function.
  ASSERT_EQ(kcomSuccess, DllGetClassObject(kBareClass, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
  EXPECT_EQ(kcomNoInterface, factory->CreateInstance(nullptr, IID_IUnknown, &out));
}

TEST_F(ModuleGlue, RegistrationGoesThroughEveryFactory) {
  ASSERT_EQ(1, DllInitModule("/opt/app/lib/Components/Glue.so"));
  EXPECT_EQ(kcomSuccess, DllRegisterServer());
  EXPECT_TRUE(contains(glueCategoryClasses(), kGlueClass));
  EXPECT_TRUE(contains(glueCategoryClasses(), kRefusingClass));
  EXPECT_EQ(kcomSuccess, DllUnregisterServer());
  EXPECT_TRUE(glueCategoryClasses().empty());

  // A factory that fails does not stop the others.
  gRefuseRegistration = true;
  // One refusing factory makes the overall result a failure, while kGlueClass is registered all
  // the same, as the checks below show.
  EXPECT_EQ(kcomFailure, DllRegisterServer());
  gRefuseRegistration = false;
  EXPECT_TRUE(contains(glueCategoryClasses(), kGlueClass));
  EXPECT_FALSE(contains(glueCategoryClasses(), kRefusingClass));
  // Runs after the flag is cleared and empties the category again for tests that follow.
  DllUnregisterServer();
}

TEST_F(ModuleGlue, OrvanComponentsServesOnlyItsClasses) {
  osuSharedLibraryHandle library = nullptr;
  const osFileSpec path = orvanComponentsPath();
  ASSERT_EQ(1, osuLoadSharedLibrary(&path, &library));
  const auto getClassObject =
      reinterpret_cast<tDllGetClassObject>(osuFindSharedLibrarySymbol(&library, "DllGetClassObject"));
  const auto canUnloadNow = reinterpret_cast<tDllCanUnloadNow>(osuFindSharedLibrarySymbol(&library, "DllCanUnloadNow"));
  ASSERT_TRUE(getClassObject && canUnloadNow);

  void* untouched = &library;
  void* out = untouched;
  // kGlueClass is known to the test program's own glue. The library's copy must search only its
  // own factories, so here the same ID finds nothing.
  EXPECT_EQ(kcomNoInterface, getClassObject(kGlueClass, IID_IClassFactory, &out));
  EXPECT_EQ(untouched, out);

  tFactoryRef factory;
  ASSERT_EQ(kcomSuccess, getClassObject(CLSID_CPack, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
  tPackRef pack;
  ASSERT_EQ(kcomSuccess, factory->CreateInstance(nullptr, IID_IPack, reinterpret_cast<void**>(&pack)));
  factory = nullptr;
  // With the factory released, the pack alone keeps the library's own usage above zero.
  EXPECT_EQ(1, canUnloadNow());
  EXPECT_EQ(kcomSuccess, pack->putLong(1, 1));
  osuCloseSharedLibrary(&library);
}

TEST_F(ModuleGlue, EachModuleAnswersForItself) {
  const char* const names[] = {"ProbeAlpha", "ProbeBeta"};
  for (const char* name : names) {
    const osFileSpec path = probePath(name);
    ASSERT_EQ(1, comregRegisterModule(&path));
  }
  // Class numbers start at 1 and the array at 0, so number 1 pairs with names[0], "ProbeAlpha".
  for (unsigned char number = 1; number <= 2; ++number) {
    const char* const name = names[number - 1];
    SCOPED_TRACE(name);
    CInterfacePtr<IModuleProbe> probe;
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(moduleProbeClassID(number), IID_IModuleProbe,
                                                               reinterpret_cast<void**>(&probe)));
    EXPECT_STREQ(name, probe->moduleName());
    EXPECT_EQ(utf8Of(probePath(name)), utf8Of(probe->resourceFile()->path));
    EXPECT_STREQ("Strings", probe->resourceFile()->name);
    probe->raise(1234);
    // The error must carry the name of the module that raised it. Taking it also resets it, so the
    // next probe starts with none pending.
    EXPECT_EQ(name, takeErrorDetails().module);
  }
}

// ProbeGamma is registered by no other test: the registry keeps the first
// module registered for a class, which would otherwise answer.
TEST_F(ModuleGlue, AModuleRegisteredByARelativePathKnowsItsAbsolutePath) {
  TestFolder folder;
  std::filesystem::create_directories(folder.path("mods"));
  // The copy gives "mods/probe.so" a file to refer to once the test folder is the working folder.
  std::filesystem::copy_file(utf8Of(probePath("ProbeGamma")), folder.path("mods/probe.so"));
  CWorkingFolder inFolder(folder.path());
  const osFileSpec relative("mods/probe.so");
  ASSERT_EQ(1, comregRegisterModule(&relative));
  CInterfacePtr<IModuleProbe> probe;
  ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(moduleProbeClassID(3), IID_IModuleProbe,
                                                             reinterpret_cast<void**>(&probe)));
  EXPECT_EQ(realFolder(folder.path()) + "/mods/probe.so", utf8Of(probe->resourceFile()->path));
}

}  // namespace
