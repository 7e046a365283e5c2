// The command processor and the generic saver made by class ID through the
// component registry from the built module and driven as the asset-store
// manager and the asset actions drive them: small shell scripts that the
// tests write copy or list their arguments, over files of a private folder
// reached through the POSIX file store; the manager makes the new files'
// accesses through the same store. Names that are shell syntax must reach
// the scripts as they stand.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "CAssetAccessCollections.h"
#include "COrvanCOM.h"
#include "CommandProcessor.h"
#include "CommandProcessorParams.h"
#include "FourCharCode.h"
#include "IAssetAccess.h"
#include "IPack.h"
#include "IPackSDK.h"
#include "IProgressSDK.h"
#include "InstalledLocales.h"
#include "PosixFileAsset.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "uStringUtils.h"

namespace command_processor_test {

constexpr unsigned kErrorCommandFailed = 19;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// The path of a file asset of the POSIX store.
std::string pathOf(IAssetAccess* asset) {
  CInterfacePtr<IUnixFileAssetAccess2> file;
  char buffer[4096] = {};
  if (!asset || asset->QueryInterface(IID_IUnixFileAssetAccess2, reinterpret_cast<void**>(&file)) != kcomSuccess ||
      file->getPathname(buffer, sizeof buffer) != kcomSuccess) {
    return "<no path>";
  }
  return buffer;
}

// A progress object of the test's stack that writes down what it was told
// and refuses the maximum when asked to.
class RecordingProgress final : public IProgressSDK {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = iid == IID_IUnknown || iid == IID_IProgressSDK ? static_cast<IProgressSDK*>(this) : nullptr;
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode init(const unsigned short*, int, int) override { return kcomSuccess; }
  tResultCode setMaxValue(unsigned maximum) override {
    told += "max " + std::to_string(maximum) + ";";
    return refuseMaximum ? kcomFailure : kcomSuccess;
  }
  tResultCode setString(const unsigned short*) override { return kcomSuccess; }
  tResultCode setValue(unsigned) override { return kcomSuccess; }
  tResultCode addValue(unsigned amount) override {
    told += "add " + std::to_string(amount) + ";";
    return kcomSuccess;
  }
  tResultCode getCanceled(int* canceled) override {
    *canceled = 0;
    return kcomSuccess;
  }

  std::string told;
  bool refuseMaximum = false;
};

class CommandProcessorTest : public InstalledLocales {
 protected:
  void SetUp() override {
    InstalledLocales::SetUp();
    xStringInit();
    ASSERT_TRUE(folder.ok());
    ASSERT_NE(nullptr, posixStore());
    const osFileSpec module(COMMAND_PROCESSOR_MODULE);
    ASSERT_EQ(1, comregRegisterModule(&module));
    processor = made<IPlugInModule>(CLSID_CommandProcessor, IID_IPlugInModule);
    saver = made<IPlugInModule>(CLSID_GenericSaver, IID_IPlugInModule);
    ASSERT_TRUE(processor && saver);
    ASSERT_EQ(kcomSuccess, processor->initialize(&manager, nullptr));
    ASSERT_EQ(kcomSuccess, saver->initialize(&manager, nullptr));
    runFolder = folder.path("out");
    ASSERT_EQ(0, mkdir(runFolder.c_str(), 0700));
    destination = fileAsset(runFolder);
    uerResetError();
  }
  void TearDown() override {
    destination = nullptr;
    processor = nullptr;
    saver = nullptr;
    xStringExit();
    InstalledLocales::TearDown();
  }

  template <class Interface>
  static CInterfacePtr<Interface> made(const _GUID& classID, const _GUID& iid) {
    CInterfacePtr<Interface> object;
    EXPECT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(classID, iid, reinterpret_cast<void**>(&object)));
    return object;
  }
  template <class Interface>
  static CInterfacePtr<Interface> part(IUnknown* object, const _GUID& iid) {
    CInterfacePtr<Interface> answer;
    EXPECT_EQ(kcomSuccess, object->QueryInterface(iid, reinterpret_cast<void**>(&answer)));
    return answer;
  }

  // A file of the folder holding `bytes`, and its asset.
  CInterfacePtr<IAssetAccess> file(const std::string& name, const std::string& bytes = "data") {
    folder.writeFile(name, bytes);
    return fileAsset(folder.path(name));
  }
  // An executable script of the folder; its path quoted for the command.
  std::string script(const std::string& name, const std::string& body) {
    folder.writeFile(name, "#!/bin/sh\n" + body, 0700);
    return "'" + folder.path(name) + "'";
  }
  // The options pack of a command line for this platform.
  CInterfacePtr<IPackSDK> optionsOf(const std::string& text) {
    CInterfacePtr<IPack> pack;
    EXPECT_EQ(kcomSuccess, createRecPackInstance(&pack));
    if (!text.empty()) {
      EXPECT_EQ(kcomSuccess, pack->putString("Parm"_4cc, CXString(text.c_str())));
    }
    return part<IPackSDK>(pack, IID_IPackSDK);
  }
  static CInterfacePtr<IAssetAccessCollection2> collectionOf(std::initializer_list<IAssetAccess*> assets) {
    CInterfacePtr<IAssetAccessCollection2> collection;
    EXPECT_EQ(1, CAssetCollection2::newObject(&collection));
    for (IAssetAccess* asset : assets) EXPECT_EQ(kcomSuccess, collection->append(asset));
    return collection;
  }
  // processAsset with the command line `line` on `asset` into the run
  // folder: the new file's path, or "<failed>".
  std::string process(const std::string& line, IAssetAccess* asset) {
    CInterfacePtr<IAssetAccess> result;
    int done = 0;
    if (part<IAssetProcessor>(processor, IID_IAssetProcessor)
            ->processAsset(asset, nullptr, optionsOf("CmdLin=" + line), 0, destination, 0, &done, &result) !=
        kcomSuccess) {
      EXPECT_FALSE(result);
      return "<failed>";
    }
    EXPECT_EQ(1, done);
    return pathOf(result);
  }

  TestFolder folder;
  CPosixFileManager manager;
  CInterfacePtr<IPlugInModule> processor;
  CInterfacePtr<IPlugInModule> saver;
  std::string runFolder;
  CInterfacePtr<IAssetAccess> destination;
};

TEST_F(CommandProcessorTest, AnswersAsAProcessorWithoutDialogs) {
  unsigned short* name = nullptr;
  ASSERT_EQ(kcomSuccess, processor->getUIName(7, &name));
  EXPECT_EQ("Run a Command", CXString(name).getUTF8String());
  uStringDispose(name);
  ASSERT_EQ(kcomSuccess, saver->getUIName(1, &name));
  EXPECT_EQ("Run a Command on Each Asset", CXString(name).getUTF8String());
  uStringDispose(name);
  unsigned version = 0;
  EXPECT_EQ(kcomSuccess, processor->getVersion(&version));
  EXPECT_EQ(1u, version);
  EXPECT_EQ(1, processor->hasSetup());
  EXPECT_EQ(kcomNotImplemented, processor->showSetupDialog(nullptr));
  int has = -1;
  const CInterfacePtr<IParametersDialog> dialog = part<IParametersDialog>(processor, IID_IParametersDialog);
  EXPECT_EQ(kcomSuccess, dialog->hasParametersDialog(&has));
  EXPECT_EQ(0, has);
  EXPECT_EQ(kcomFailure, dialog->showParametersDialog(optionsOf(""), optionsOf("")));
  unsigned short* parameters = nullptr;
  EXPECT_EQ(kcomFailure, part<IAssetConvert3>(processor, IID_IAssetConvert3)->getParameters(&parameters));
  EXPECT_EQ(nullptr, parameters);
  int needs = 0;
  const CInterfacePtr<IAssetProcessor> asProcessor = part<IAssetProcessor>(processor, IID_IAssetProcessor);
  EXPECT_EQ(kcomSuccess, asProcessor->needsAssetAccess(&needs));
  EXPECT_EQ(1, needs);
  EXPECT_EQ(kcomFailure, asProcessor->needsAssetAccess(nullptr));
  // Only the saver is an asset action.
  CInterfacePtr<IAssetAction> action;
  EXPECT_EQ(kcomNoInterface, processor->QueryInterface(IID_IAssetAction, reinterpret_cast<void**>(&action)));
  EXPECT_TRUE(part<IAssetAction>(saver, IID_IAssetAction));
  EXPECT_TRUE(part<IAssetPackaging>(saver, IID_IAssetPackaging));
  // A host that is no manager is refused.
  const CInterfacePtr<IPlugInModule> fresh = made<IPlugInModule>(CLSID_CommandProcessor, IID_IPlugInModule);
  EXPECT_EQ(kcomFailure, fresh->initialize(nullptr, nullptr));
  EXPECT_NE(kcomSuccess, fresh->initialize(destination, nullptr));
}

// A script that copies its input to its output, for names that are shell
// syntax: each reaches the script as one argument, and the output is named
// after the input in the destination folder.
TEST_F(CommandProcessorTest, ConvertsOneAssetWhateverItsName) {
  const std::string copy = script("copy.sh", "cp \"$1\" \"$2\"\n");
  for (const std::string name : {"plain.tif", "a b.tif", "it's \"quoted\".tif", "x; touch pwned.tif",
                                 "$(touch pwned).tif", "`touch pwned`.tif", "$HOME.tif"}) {
    const std::string expected = runFolder + "/" + name.substr(0, name.size() - 4) + ".png";
    EXPECT_EQ(expected, process(copy + " \"$INPUT\" $OUTPUT.png", file(name, "bytes of " + name))) << name;
    EXPECT_EQ("bytes of " + name, readFile(expected)) << name;
  }
  EXPECT_FALSE(exists(folder.path("pwned")));
  EXPECT_FALSE(exists(runFolder + "/pwned"));
  EXPECT_FALSE(exists(folder.path("pwned.tif")));
}

TEST_F(CommandProcessorTest, ConvertsThroughAParameterText) {
  const std::string copy = script("copy.sh", "cp \"$1\" \"$2\"\n");
  const CInterfacePtr<IAssetConvert2> convert = part<IAssetConvert2>(processor, IID_IAssetConvert2);
  CInterfacePtr<IAssetAccess> result;
  CXString text(("CmdLin=" + copy + " $INPUT $OUTPUT=fixed.out").c_str());
  ASSERT_EQ(kcomSuccess, convert->convertAssetInContainer(file("in.txt", "in"), nullptr,
                                                          const_cast<unsigned short*>(text.getUCharPtrReadOnlyTerminated()),
                                                          destination, &result));
  EXPECT_EQ(runFolder + "/fixed.out", pathOf(result));
  EXPECT_EQ("in", readFile(runFolder + "/fixed.out"));
  // An empty text, or none, runs nothing.
  CXString empty("");
  result = nullptr;
  EXPECT_EQ(kcomFailure, convert->convertAssetInContainer(file("in.txt"), nullptr,
                                                          const_cast<unsigned short*>(empty.getUCharPtrReadOnlyTerminated()),
                                                          destination, &result));
  EXPECT_EQ(kcomFailure, convert->convertAssetInContainer(file("in.txt"), nullptr, nullptr, destination, &result));
  EXPECT_FALSE(result);
}

// What fails leaves no new asset: the command's exit status (module error
// 19), a command that writes no output, no $OUTPUT, and parameters that
// name no command.
TEST_F(CommandProcessorTest, FailuresGiveNoAsset) {
  const struct {
    const char* what;
    std::string line;
    unsigned error;
  } cases[] = {
      {"exit status 1", script("fail.sh", "exit 1\n") + " $INPUT $OUTPUT.x", kErrorCommandFailed},
      {"killed by a signal", script("kill.sh", "kill -9 $$\n") + " $INPUT $OUTPUT.x", kErrorCommandFailed},
      {"no output written", script("nothing.sh", "exit 0\n") + " $INPUT $OUTPUT.x", 0},
      {"no $OUTPUT", script("touch.sh", "touch \"$1.x\"\n") + " $INPUT", 0},
      {"no command", "", 0},
  };
  for (const auto& c : cases) {
    uerResetError();
    EXPECT_EQ("<failed>", process(c.line, file("in.txt"))) << c.what;
    EXPECT_EQ(c.error, takeError()) << c.what;
  }
  // An options pack without 'Parm' names no command either.
  CInterfacePtr<IAssetAccess> result;
  int done = 0;
  EXPECT_EQ(kcomFailure, part<IAssetProcessor>(processor, IID_IAssetProcessor)
                             ->processAsset(file("in.txt"), nullptr, optionsOf(""), 0, destination, 0, &done, &result));
  EXPECT_EQ(0, done);
}

TEST_F(CommandProcessorTest, PackagesACollectionIntoOneFile) {
  const std::string list = script("list.sh", "out=\"$1\"; shift; printf '%s\\n' \"$@\" > \"$out\"\n");
  const CInterfacePtr<IAssetPackaging> packaging = part<IAssetPackaging>(processor, IID_IAssetPackaging);
  const auto package = [&](IAssetAccessCollection2* assets, IPackSDK* options, IProgressSDK* progress = nullptr) {
    CInterfacePtr<IAssetAccess> result;
    int flag = -1;
    if (packaging->packageAssets(assets, options, destination, 0, progress, &flag, &result) != kcomSuccess) {
      EXPECT_FALSE(result);
      return std::string("<failed>");
    }
    EXPECT_EQ(0, flag);
    return pathOf(result);
  };
  const CInterfacePtr<IAssetAccess> first = file("first one.eps");
  const CInterfacePtr<IAssetAccess> second = file("sec'ond.eps");
  const std::string line = "CmdLin=" + list + " $OUTPUT.zip $INPUT";
  EXPECT_EQ(runFolder + "/GenericAsset.zip", package(collectionOf({first, second}), optionsOf(line)));
  EXPECT_EQ(folder.path("first one.eps") + "\n" + folder.path("sec'ond.eps") + "\n",
            readFile(runFolder + "/GenericAsset.zip"));
  EXPECT_EQ(runFolder + "/first one.zip", package(collectionOf({first}), optionsOf(line)));
  // The progress hears of the count before the run and after it; a
  // progress that refuses the count stops the run.
  RecordingProgress progress;
  EXPECT_EQ(runFolder + "/GenericAsset.zip", package(collectionOf({first, second}), optionsOf(line), &progress));
  EXPECT_EQ("max 2;add 2;", progress.told);
  std::remove((runFolder + "/GenericAsset.zip").c_str());
  progress.refuseMaximum = true;
  progress.told.clear();
  EXPECT_EQ("<failed>", package(collectionOf({first, second}), optionsOf(line), &progress));
  EXPECT_EQ("max 2;", progress.told);
  EXPECT_FALSE(exists(runFolder + "/GenericAsset.zip"));
  // Without options no command can run; an empty collection runs nothing.
  EXPECT_EQ("<failed>", package(collectionOf({first}), nullptr));
  EXPECT_EQ("<failed>", package(collectionOf({}), optionsOf(line)));
}

// The saver runs the command once per asset, without output, and stops at
// the first failure.
TEST_F(CommandProcessorTest, TheSaverRunsTheCommandForEachAsset) {
  const std::string log = folder.path("log");
  const std::string append =
      script("append.sh", "printf '%s|%s\\n' \"$1\" \"$2\" >> '" + log + "'\ncase \"$1\" in *stop*) exit 3;; esac\n");
  const CInterfacePtr<IAssetAction> action = part<IAssetAction>(saver, IID_IAssetAction);
  const std::string line = "CmdLin=" + append + " $INPUT \"$OUTPUT\"";
  const CInterfacePtr<IAssetAccess> a = file("a;b"), stop = file("stop"), c = file("c");
  const CInterfacePtr<IAssetAccessCollection2> output = collectionOf({c});
  ASSERT_EQ(kcomSuccess, action->doAssetAction(collectionOf({a, c}), optionsOf(line), 0, output));
  EXPECT_EQ(folder.path("a;b") + "|\n" + folder.path("c") + "|\n", readFile(log));
  int count = 0;
  ASSERT_EQ(kcomSuccess, output->getCount(&count));
  EXPECT_EQ(1, count);

  std::remove(log.c_str());
  EXPECT_EQ(kcomFailure, action->doAssetAction(collectionOf({stop, a}), optionsOf(line), 0, nullptr));
  EXPECT_EQ(folder.path("stop") + "|\n", readFile(log));
  EXPECT_EQ(kErrorCommandFailed, takeError());
  // No assets: the output is emptied; no input collection fails.
  EXPECT_EQ(kcomSuccess, action->doAssetAction(collectionOf({}), optionsOf(line), 0, output));
  ASSERT_EQ(kcomSuccess, output->getCount(&count));
  EXPECT_EQ(0, count);
  EXPECT_EQ(kcomFailure, action->doAssetAction(nullptr, optionsOf(line), 0, output));
}

}  // namespace command_processor_test
