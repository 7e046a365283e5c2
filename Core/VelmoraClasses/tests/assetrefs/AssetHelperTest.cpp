// The asset helper over the test asset store (AssetTestSupport.h): the
// order of the side-car walk and its passing over failing modules, the
// side-car test, copying and moving into containers, contained assets in
// a model folder, the content digest and the version operations. Each case
// starts the library in a child process.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "CAssetHelper.h"
#include "ChildProcess.h"
#include "IAssetAccess.h"
#include "TestStrings.h"
#include "items/AssetTestSupport.h"

namespace {

// A module that answers every side-car question with a failure.
class FailingModule : public CTestCounted<IPlugInModule>, public IAssetConvert {
 public:
  // The constructor passes the id of the first base; the second interface is answered by the
  // override of QueryInterface below.
  FailingModule() : CTestCounted(IID_IPlugInModule) {}
  // IAssetConvert is answered here because the module reaches it through a second base. The cast
  // picks that base's own part of the object, and the reference is counted before success is
  // returned. Other ids go on to CTestCounted.
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (!(iid == IID_IAssetConvert)) return CTestCounted::QueryInterface(iid, out);
    *out = static_cast<IAssetConvert*>(this);
    AddRef();
    return kcomSuccess;
  }
  // Both bases declare the counting methods, so these overrides send a call through either
  // interface to the one count in CTestCounted.
  u32 AddRef() override { return CTestCounted::AddRef(); }
  u32 Release() override { return CTestCounted::Release(); }
  tResultCode initialize(IUnknown*, IOptions*) override { return kcomSuccess; }
  tResultCode getUIName(unsigned int, unsigned short**) override { return kcomFailure; }
  tResultCode getVersion(unsigned int*) override { return kcomFailure; }
  tResultCode showAboutDialog() override { return kcomFailure; }
  tResultCode hasSetup() override { return 1; }
  tResultCode showSetupDialog(int*) override { return kcomFailure; }
  tResultCode showConversionParameterDialog(IAssetAccess*, unsigned short**) override { return kcomFailure; }
  tResultCode convertAsset(IAssetAccess*, int, unsigned short* parameters, IAssetAccess** out) override {
    *out = nullptr;
    // The request is noted before the failure is returned, so a test can see that the walk came by
    // and in which order. A request without a command appears as an empty string.
    asked.push_back(utf8Of(CXString(parameters)));
    return kcomFailure;
  }

  // The parameters in the order of the calls, with repeats kept: a module that is asked twice in
  // different roles shows both rounds.
  std::vector<std::string> asked;

 private:
  // Nothing is deleted when the count drops, because the tests keep these modules as local
  // variables.
  void released(u32) override {}
};

// It has to differ from CLSID_DcsConverter, so that the walk takes this module for one of the
// others and asks it for no plates.
constexpr _GUID kFailingID = {0x1B2C3D4E, 0x5F60, 0x4718, {0x92, 0xA3, 0xB4, 0xC5, 0xD6, 0xE7, 0xF8, 0x09}};

struct HelperWorld : AssetWorld {
  HelperWorld() {
    CAppEnv* out = nullptr;
    // getAppEnv hands out a reference of its own and the smart pointer adds another, so the first
    // is released below. If the call gives nothing, env stays null and inHelperWorld stops before
    // the body runs.
    session->getAppEnv(CXString("Photos"), CXString(), 0, 0, nullptr, &out);
    env = out;
    if (out) out->Release();
  }
  // The environment is let go here, while the AssetWorld base with the session it came from still
  // exists.
  ~HelperWorld() { env = nullptr; }

  // A new access of the store's `name` (made when missing), with one
  // reference the caller's smart pointer takes.
  CInterfacePtr<IAssetAccess> access(const std::string& name) {
    // A file or folder that is already there stays untouched, so a case can prepare special
    // content first. A missing one becomes a plain file, which is why folders must be made before
    // they are asked for here.
    if (!exists(name)) folder.writeFile(name, "bytes of " + name);
    CInterfacePtr<IAssetAccess> made;
    made = TestFileAccess::create(&store, folder.path(name));
    // The assignment added a reference to the one from create(); releasing that one leaves the
    // smart pointer as the sole owner.
    made->Release();
    return made;
  }
  std::vector<std::string> sideCarNames(IAssetAccess* asset) {
    CStdPtrVector<IAssetAccess*> sideCars;
    std::vector<std::string> names;
    // A non-fatal check, since a fatal one cannot be used in a function that returns a value. The
    // walk has to report 1 even when modules along the way failed.
    EXPECT_EQ(1, CAssetHelper::getAllSideCars(env, asset, &sideCars));
    for (unsigned index = 0; index < sideCars.size(); ++index) {
      CInterfacePtr<IAssetAccess> sideCar;
      CXString name;
      // A side-car whose name cannot be read is left out of the list, so it shows up as a
      // difference in the caller's comparison.
      if (sideCars.get(index, &sideCar) && CAssetHelper::getOriginalName(sideCar, &name)) names.push_back(utf8Of(name));
    }
    return names;
  }

  CInterfacePtr<CAppEnv> env;
};

void inHelperWorld(const std::function<void(HelperWorld&)>& body) {
  inChildProcess([&] {
    HelperWorld world;
    // A fatal check leaves just this lambda, which is enough to keep the body from using a null
    // environment.
    ASSERT_TRUE(world.env);
    body(world);
  });
}

TEST(AssetHelper, TheSideCarWalkAsksThePlatesTheBridgesThenTheOtherModules) {
  inHelperWorld([](HelperWorld& world) {
    FailingModule dcs, failing;
    // The plates are asked of the module with this id, so a recording module in its place shows
    // the commands they are asked with.
    world.managers.manager.modules.add(CLSID_DcsConverter, &dcs);
    world.managers.manager.modules.add(kFailingID, &failing);
    // The entries are appended, so the modules that were already active, the XMP bridge among
    // them, stay in the walk.
    world.managers.manager.activeModules.push_back({CLSID_DcsConverter, kASMAssetProcessor});
    world.managers.manager.activeModules.push_back({kFailingID, kASMAssetProcessor});
    world.folder.writeFile("photo.tif.xmp", "<xmp/>");
    // This file lies ready although it must not be listed: it would be found if the OPI processor
    // were asked for it by command.
    world.folder.writeFile("photo.tif.low", "low");
    EXPECT_EQ((std::vector<std::string>{"photo.tif.xmp"}), world.sideCarNames(world.access("photo.tif")))
        << "the XMP bridge once; the OPI processor answers no command-less request; failures pass";
    // Five requests reach this module: four with a plate command in the first round, and one with
    // an empty command when its turn comes among the other modules. Each of them fails, and the
    // walk still goes on.
    EXPECT_EQ((std::vector<std::string>{"GetCyan", "GetMagenta", "GetYellow", "GetBlack", ""}), dcs.asked)
        << "the plates, then again among the other modules";
    EXPECT_EQ((std::vector<std::string>{""}), failing.asked) << "the other modules without a command";
  });
}

TEST(AssetHelper, SideCarsAreRecognisedByTheBridges) {
  inHelperWorld([](HelperWorld& world) {
    EXPECT_EQ(1, CAssetHelper::isSideCarAsset(world.env, world.access("photo.tif.xmp")));
    EXPECT_EQ(0, CAssetHelper::isSideCarAsset(world.env, world.access("photo.tif")));
    // The asset that was a side-car above is asked about again with no module active. The answer
    // turns to 0, so it rests on the active modules and not on the ending of the name alone.
    world.managers.manager.activeModules.clear();
    EXPECT_EQ(0, CAssetHelper::isSideCarAsset(world.env, world.access("photo.tif.xmp"))) << "inactive bridge";
  });
}

TEST(AssetHelper, CopyAndMoveIntoAContainerCreateTheTargetFirstAndCleanUp) {
  inHelperWorld([](HelperWorld& world) {
    // The folder must exist before access("box") is called, or a plain file of that name would be
    // written and could not serve as the container.
    world.folder.makeFolder("box");
    CInterfacePtr<IAssetAccess> box = world.access("box");
    CInterfacePtr<IAssetAccess> copy;
    ASSERT_EQ(1, CAssetHelper::copyIAssetAccess(world.session, box, 1, world.access("a.tif"), &copy));
    EXPECT_TRUE(world.exists("box/a.tif"));
    EXPECT_TRUE(world.exists("a.tif"));

    // Neither a session nor an out pointer is given here, and the move still has to succeed. Its
    // way is a copy into the box followed by deleting the source.
    ASSERT_EQ(1, CAssetHelper::moveIAssetAccess(nullptr, box, 1, world.access("b.tif"), nullptr));
    EXPECT_TRUE(world.exists("box/b.tif"));
    EXPECT_FALSE(world.exists("b.tif")) << "a move without moveFrom deletes the source after the copy";

    // From here on the store refuses to copy. A failed call must leave nothing in the box, and a
    // failed move must also leave its source in place: d.tif is still there and box/d.tif is not.
    world.store.switches.copies = false;
    EXPECT_EQ(0, CAssetHelper::copyIAssetAccess(nullptr, box, 1, world.access("c.tif"), nullptr));
    EXPECT_EQ(0, CAssetHelper::moveIAssetAccess(nullptr, box, 1, world.access("d.tif"), nullptr));
    EXPECT_FALSE(world.exists("box/c.tif"));
    EXPECT_FALSE(world.exists("box/d.tif"));
    EXPECT_TRUE(world.exists("d.tif"));

    // Copying is still switched off, so the success for e.tif can come only from the store's own
    // move and not from a copy with a delete after it.
    world.store.switches.moves = true;
    ASSERT_EQ(1, CAssetHelper::moveIAssetAccess(nullptr, box, 1, world.access("e.tif"), nullptr));
    EXPECT_TRUE(world.exists("box/e.tif"));
    EXPECT_EQ((std::vector<std::string>{"move box/e.tif"}), world.events("move"));
    EXPECT_TRUE(world.events("delete e.tif").empty()) << "the store moved it; the helper deleted nothing";
  });
}

TEST(AssetHelper, AContainedAssetInTheModelFolderMakesTheFolderFirst) {
  inHelperWorld([](HelperWorld& world) {
    world.folder.makeFolder("box");
    world.folder.makeFolder("shoot");
    CInterfacePtr<IAssetAccess> made;
    // With 1 as the fourth argument the model's folder is kept: shoot/a.tif becomes
    // box/shoot/a.tif, although box had no folder shoot before. With 0, further down, only the
    // name counts, and shoot/b.tif becomes box/b.tif.
    ASSERT_EQ(1,
              CAssetHelper::createContainedAsset(nullptr, world.access("box"), world.access("shoot/a.tif"), 1, &made));
    EXPECT_TRUE(world.exists("box/shoot/a.tif"));
    ASSERT_EQ(1,
              CAssetHelper::createContainedAsset(nullptr, world.access("box"), world.access("shoot/b.tif"), 0, &made));
    EXPECT_TRUE(world.exists("box/b.tif"));
  });
}

// The expected digest comes from the system's md5sum tool, so the helper is not measured against
// its own code. Just the first 32 characters are read, the hex digits; the file name that follows
// them is left. If the tool cannot be run, the short or empty result makes the comparison fail.
std::string md5sumOf(const std::string& path) {
  FILE* const pipe = popen(("md5sum '" + path + "'").c_str(), "r");
  char digest[33] = {};
  if (!pipe) return std::string();
  const size_t count = fread(digest, 1, 32, pipe);
  pclose(pipe);
  return std::string(digest, count);
}

TEST(AssetHelper, TheContentDigestIsTheMD5OfTheFile) {
  inHelperWorld([](HelperWorld& world) {
    // The sizes cover an empty file, exactly 8192 bytes, one byte more, and a longer file that
    // ends in a partial block: 50000 is six times 8192 plus 848.
    for (const auto& [name, size] :
         {std::pair<const char*, size_t>{"empty", 0}, {"block", 8192}, {"more", 8193}, {"large", 50000}}) {
      std::string bytes(size, '\0');
      // The bytes run 3, 10, 17 and so on, and pass through all 256 values before they repeat.
      // Zero bytes and values above 127 are thus among them, and content read as text would give
      // another digest.
      for (size_t index = 0; index < size; ++index) bytes[index] = char(index * 7 + 3);
      world.folder.writeFile(name, bytes);
      CXString digest("unchanged");
      ASSERT_EQ(1, CAssetHelper::buildIAssetAccessContentMD5(world.access(name), &digest)) << name;
      EXPECT_EQ(md5sumOf(world.folder.path(name)), utf8Of(digest)) << name;
    }
    world.folder.makeFolder("folder");
    // The preset text shows whether a failing call writes to its out string. For a folder the
    // result is 0 and the text must remain.
    CXString digest("unchanged");
    EXPECT_EQ(0, CAssetHelper::buildIAssetAccessContentMD5(world.access("folder"), &digest));
    EXPECT_EQ("unchanged", utf8Of(digest));
  });
}

TEST(AssetHelper, CheckInAndUndoReachTheVersionsOfAnAssetAndItsSideCars) {
  inHelperWorld([](HelperWorld& world) {
    world.folder.makeFolder("work");
    world.folder.writeFile("photo.tif.xmp", "<xmp/>");
    world.folder.writeFile("work/photo.tif", "edited");
    world.folder.writeFile("work/photo.tif.xmp", "<xmp edited/>");
    // Versions are given to the asset and to its side-car separately, since each is checked in on
    // its own. An asset without them is refused, as plain.tif shows at the end.
    world.store.addVersions("photo.tif", 1);
    world.store.addVersions("photo.tif.xmp", 1);
    CInterfacePtr<IAssetAccess> versioned = world.access("photo.tif");
    CInterfacePtr<IAssetAccess> workingCopy = world.access("work/photo.tif");
    CStdPtrVector<IAssetAccess*> checkedIn;
    // The 1 before the list keeps the side-car's working copy, which the undo further down needs.
    // The call handles the side-car alone; photo.tif is checked in by the next call, hence the
    // order of the two events.
    ASSERT_EQ(1, CAssetHelper::checkinSideCars(world.env, versioned, workingCopy, 0, CXString("clerk"),
                                               CXString("edit"), 1, &checkedIn));
    EXPECT_EQ(1u, checkedIn.size());
    ASSERT_EQ(1, CAssetHelper::checkinIAssetAccess(versioned, workingCopy, 0, CXString("clerk"), CXString("edit"), 0));
    EXPECT_EQ((std::vector<std::string>{"check in photo.tif.xmp", "check in photo.tif"}), world.events("check in"));
    EXPECT_FALSE(world.exists("work/photo.tif")) << "not kept: deleted after the check-in";
    EXPECT_TRUE(world.exists("work/photo.tif.xmp")) << "kept";

    // The check-in deleted work/photo.tif, so access() writes it anew here. Beside it still lies
    // the side-car that was kept, and with 0 as the last argument the undo removes that one.
    ASSERT_EQ(1,
              CAssetHelper::undoCheckoutSideCars(world.env, versioned, world.access("work/photo.tif"), CXString(), 0));
    // The undo also works without a working copy; there is then nothing to delete.
    ASSERT_EQ(1, CAssetHelper::undoCheckoutIAssetAccess(versioned, nullptr, CXString(), 0));
    EXPECT_EQ((std::vector<std::string>{"undo check out photo.tif.xmp", "undo check out photo.tif"}),
              world.events("undo"));
    EXPECT_FALSE(world.exists("work/photo.tif.xmp")) << "the side-car's working copy went with the undo";

    CInterfacePtr<IAssetAccess> plain = world.access("plain.tif");
    EXPECT_EQ(0, CAssetHelper::checkinIAssetAccess(plain, workingCopy, 0, CXString(), CXString(), 1));
  });
}

TEST(AssetHelper, WorkingCopiesGoOnlyAfterASuccessAndWhenNotKept) {
  inHelperWorld([](HelperWorld& world) {
    world.folder.makeFolder("work");
    world.store.addVersions("photo.tif", 1);
    CInterfacePtr<IAssetAccess> versioned = world.access("photo.tif");
    // A working copy is deleted only when the operation succeeded and keep is 0. In the second row
    // the store cannot copy, so the check-in returns 0 and the edited file stays. In the fifth the
    // undo succeeds but the file cannot be deleted: the result is still 1, so a failed delete does
    // not fail the undo.
    const struct {
      bool checkIn;  // else undo the check-out
      bool storeCopies;
      bool undeletable;
      int keep;
      int result;
      bool workingCopyStays;
    } cases[] = {
        {true, true, false, 0, 1, false},  {true, false, false, 0, 0, true},  {true, true, false, 1, 1, true},
        {false, true, false, 0, 1, false}, {false, true, true, 0, 1, true},   {false, true, false, 1, 1, true},
    };
    for (const auto& each : cases) {
      // The cases share one world, so the file, the copy switch and the undeletable set are all
      // set again in each round; otherwise one row's outcome would leak into the next.
      world.folder.writeFile("work/photo.tif", "edited");
      world.store.switches.copies = each.storeCopies;
      world.store.undeletable = each.undeletable ? std::set<std::string>{"work/photo.tif"} : std::set<std::string>{};
      CInterfacePtr<IAssetAccess> workingCopy = world.access("work/photo.tif");
      const int result =
          each.checkIn
              ? CAssetHelper::checkinIAssetAccess(versioned, workingCopy, 0, CXString("clerk"), CXString(), each.keep)
              : CAssetHelper::undoCheckoutIAssetAccess(versioned, workingCopy, CXString(), each.keep);
      const std::string label = std::string(each.checkIn ? "check-in" : "undo") + " copies " +
                                std::to_string(each.storeCopies) + " undeletable " +
                                std::to_string(each.undeletable) + " keep " + std::to_string(each.keep);
      EXPECT_EQ(each.result, result) << label;
      EXPECT_EQ(each.workingCopyStays, world.exists("work/photo.tif")) << label;
    }
  });
}

TEST(AssetHelper, SideCarFormsSelectTheVersionAndPassOverSideCarsWithoutACounterpart) {
  inHelperWorld([](HelperWorld& world) {
    world.folder.makeFolder("work");
    world.folder.writeFile("photo.tif.xmp", "<xmp/>");
    world.store.addVersions("photo.tif", 2);
    world.store.addVersions("photo.tif.xmp", 2);
    CInterfacePtr<IAssetAccess> versioned = world.access("photo.tif");
    // Just photo.tif gets a working copy. Its side-car has none yet, which is the situation the
    // next two calls have to pass over.
    CInterfacePtr<IAssetAccess> workingCopy = world.access("work/photo.tif");
    CStdPtrVector<IAssetAccess*> checkedIn;
    // A side-car without a counterpart is no error: the call returns 1, the list stays empty and
    // the store sees no check-in.
    ASSERT_EQ(1, CAssetHelper::checkinSideCars(world.env, versioned, workingCopy, 2, CXString("clerk"), CXString(), 1,
                                               &checkedIn));
    EXPECT_EQ(0u, checkedIn.size());
    EXPECT_TRUE(world.events("check in").empty()) << "no photo.tif.xmp beside the working copy";
    EXPECT_EQ(1, CAssetHelper::undoCheckoutSideCars(world.env, versioned, workingCopy, CXString(), 0));
    EXPECT_TRUE(world.events("undo").empty());

    // Now the counterpart exists, so the lookup below can deliver both the versioned side-car and
    // the one beside the working copy.
    world.folder.writeFile("work/photo.tif.xmp", "<xmp edited/>");
    CInterfacePtr<IAssetAccess> sideCar;
    CInterfacePtr<IAssetAccess> targetSideCar;
    ASSERT_EQ(1, CAssetHelper::getSideCarAsset(world.env, CLSID_XmpSidecarBridge, versioned, workingCopy,
                                               "GetMetadata", 1, 2, &sideCar, &targetSideCar));
    // Version 2 was asked for with the main asset, and it must be in use on photo.tif.xmp, the
    // side-car.
    EXPECT_EQ(2u, world.store.inUse[world.folder.path("photo.tif.xmp")]) << "the version is selected first";
    EXPECT_TRUE(targetSideCar);
  });
}

// An asset whose store keeps the name it came with (IAssetAccess2) beside
// the one it stores it under; either can fail.
class NamedAsset : public CAssetAccessStub, public IAssetAccess2 {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = iid == IID_IAssetAccess2 && offersOriginal ? static_cast<IAssetAccess2*>(this) : nullptr;
    return *out ? kcomSuccess : kcomNoInterface;
  }
  // The objects are local variables, so counting has no effect and QueryInterface can hand out the
  // pointer without adding a reference.
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  int hasDataStream() override { return 0; }
  tResultCode getNameInContainer(unsigned short** name) override { return text(stored, name); }
  tResultCode getAssetOriginalName(unsigned short** name) override { return text(original, name); }
  tResultCode moveFrom(IAssetAccess*) override { return kcomNotImplemented; }

  bool offersOriginal = true;
  const char* original = "holiday.tif";
  const char* stored = "upload-7.tif";

 private:
  // A null value stands for a name that cannot be read: the out pointer is null and the call
  // fails. This lets a case break either name on its own.
  static tResultCode text(const char* value, unsigned short** out) {
    *out = nullptr;
    return value && CXString(value).getNewUString(out) ? kcomSuccess : kcomFailure;
  }
};

TEST(AssetHelper, TheNameIsTheOriginalOneWhereTheStoreKeepsItElseTheStoredOne) {
  // The second row offers the interface but fails to give the original name, and the third does
  // not offer it at all; both must fall back to upload-7.tif. In the last row neither name can be
  // read, so the result is 0 and the caller's string keeps its text.
  const struct {
    bool offersOriginal;
    const char* original;
    const char* stored;
    int result;
    const char* name;
  } cases[] = {
      {true, "holiday.tif", "upload-7.tif", 1, "holiday.tif"},
      {true, nullptr, "upload-7.tif", 1, "upload-7.tif"},
      {false, "holiday.tif", "upload-7.tif", 1, "upload-7.tif"},
      {true, nullptr, nullptr, 0, "unchanged"},
  };
  for (const auto& each : cases) {
    NamedAsset asset;
    asset.offersOriginal = each.offersOriginal;
    asset.original = each.original;
    asset.stored = each.stored;
    CXString original("unchanged");
    CXString name("unchanged");
    // Both helpers go through the same table, because they must choose the same name in every row.
    EXPECT_EQ(each.result, CAssetHelper::getOriginalName(&asset, &original)) << each.name;
    EXPECT_EQ(each.result, CAssetHelper::getIAssetAccessName(&asset, &name)) << each.name;
    EXPECT_EQ(each.name, utf8Of(original));
    EXPECT_EQ(each.name, utf8Of(name));
  }
}

}  // namespace
