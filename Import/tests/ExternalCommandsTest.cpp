// CExternalCommands over files of a private folder, reached through the
// accesses of the POSIX file store made by class ID from its built module.
// The commands are small shell lines that print their arguments into a
// file of the folder, so that what reached the program is compared with
// the file names themselves; names that are shell syntax must arrive as
// they stand. The asset-store manager is a double that makes the temporary
// copy of an asset that is no file.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "AssetAccessStub.h"
#include "AssetStoreMgrStub.h"
#include "CExternalCommands.h"
#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "IAssetStore.h"
#include "TestErrors.h"
#include "PosixFileAsset.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "uStringUtils.h"

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

bool exists(const std::string& path) { return std::ifstream(path).good(); }


// An asset with a name and no file of its own.
class CNamedAsset final : public CAssetAccessStub {
 public:
  explicit CNamedAsset(const char* name) : m_name(name) {}
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = iid == IID_IUnknown || iid == IID_IAssetAccess ? static_cast<IAssetAccess*>(this) : nullptr;
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode getNameInContainer(unsigned short** name) override {
    return CXString(m_name.c_str()).getNewUString(name) ? kcomSuccess : kcomFailure;
  }
  int hasDataStream() override { return 1; }

 private:
  std::string m_name;
};

// The manager's temporary copy: a file of the folder, named after the copy
// count.
class CCopyingManager final : public CAssetStoreMgrStub {
 public:
  explicit CCopyingManager(std::string folder) : m_folder(std::move(folder)) {}
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = iid == IID_IUnknown || iid == IID_IAssetStoreMgr ? static_cast<IAssetStoreMgr*>(this) : nullptr;
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode createTempAssetAccessCopy(IAssetAccess*, const _GUID& iid, IAssetAccess** copy) override {
    if (iid != IID_IUnixFileAssetAccess) return kcomFailure;
    lastCopy = m_folder + "/copy" + std::to_string(++copies);
    writeFile(lastCopy, "copy");
    CInterfacePtr<IAssetAccess> access = fileAsset(lastCopy);
    if (!access) return kcomFailure;
    *copy = access.detach();
    return kcomSuccess;
  }

  unsigned copies = 0;
  std::string lastCopy;

 private:
  std::string m_folder;
};

// A collection of the test's assets.
class CAssetList final : public IAssetAccessCollection2 {
 public:
  explicit CAssetList(std::vector<IAssetAccess*> assets) : m_assets(std::move(assets)) {}
  tResultCode QueryInterface(const _GUID&, void** out) override {
    *out = nullptr;
    return kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode getCount(int* count) override {
    *count = int(m_assets.size());
    return kcomSuccess;
  }
  tResultCode get(int index, IAssetAccess** asset) override {
    if (index < 0 || size_t(index) >= m_assets.size()) return kcomFailure;
    m_assets[size_t(index)]->AddRef();
    *asset = m_assets[size_t(index)];
    return kcomSuccess;
  }
  tResultCode append(IAssetAccess*) override { return kcomNotImplemented; }
  tResultCode removeAt(int) override { return kcomNotImplemented; }
  tResultCode removeAll() override { return kcomNotImplemented; }

 private:
  std::vector<IAssetAccess*> m_assets;
};

class ExternalCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = std::string(::testing::TempDir()) + "externalXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    m_folder = pattern;
    ASSERT_NE(nullptr, posixStore());
  }
  void TearDown() override { std::system(("rm -rf '" + m_folder + "'").c_str()); }

  // A command for the running platform.
  static CExternalCommands commandsOf(const std::string& line) {
    CExternalCommands commands;
    commands.setCommand(kExternalPlatformRunning, CXString(line.c_str()), nullptr);
    return commands;
  }
  // A file of the folder with `name`, and its access.
  CInterfacePtr<IAssetAccess> file(const std::string& name) {
    writeFile(m_folder + "/" + name, "data");
    return fileAsset(m_folder + "/" + name);
  }
  // A line that prints each of its arguments, one per line, into "args".
  std::string printing(const std::string& arguments) const {
    return "printf '%s\\n' " + arguments + " > '" + m_folder + "/args'";
  }
  std::string printed() const { return readFile(m_folder + "/args"); }

  std::string m_folder;
};

TEST_F(ExternalCommandsTest, RecognisesVariablesAndTheirFileTypes) {
  const struct {
    const char* line;
    const char* variable;
    int found;
    const char* token;
    const char* type;
  } cases[] = {
      {"conv $PREVIEW.jpg", "$PREVIEW", 1, "$PREVIEW.jpg", "jpg"},
      {"conv $PREVIEW", "$PREVIEW", 1, "$PREVIEW", ""},
      {"conv \"$OUTPUT_small.tif\" x", "$OUTPUT", 1, "$OUTPUT_small.tif", "tif"},
      {"conv ($OUTPUT=result.pdf)", "$OUTPUT", 1, "$OUTPUT=result.pdf", "pdf"},
      {"conv $INPUT/sub:x", "$INPUT", 1, "$INPUT", ""},
      {"$INPUT conv", "$INPUT", 0, "", ""},
      {"conv x", "$METADATA", 0, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const CExternalCommands commands = commandsOf(c.line);
    CXString token, type;
    EXPECT_EQ(c.found, commands.getVariable(c.variable, &token));
    EXPECT_EQ(c.found, commands.getVariableFileType(c.variable, &type));
    if (!c.found) continue;
    EXPECT_EQ(c.token, token.getUTF8String());
    EXPECT_EQ(c.type, type.getUTF8String());
  }
}

TEST_F(ExternalCommandsTest, ConfigurationKeepsEveryPlatformAndReportsChanges) {
  CExternalCommands commands;
  int changed = 0;
  EXPECT_EQ(1, commands.setCommand(kExternalPlatformWindows, CXString("dir"), &changed));
  EXPECT_EQ(1, changed);
  changed = 0;
  EXPECT_EQ(1, commands.setCommand(kExternalPlatformWindows, CXString("dir"), &changed));
  EXPECT_EQ(0, changed);
  EXPECT_EQ(0, commands.setCommand(4, CXString("x"), &changed));
  EXPECT_EQ(0, commands.setUseLock(-1, 1, &changed));
  EXPECT_EQ(1, commands.setUseLock(kExternalPlatformMac, 1, &changed));
  EXPECT_EQ(1, changed);
  EXPECT_EQ(0, commands.useLock()) << "the lock of the running platform";
  CXString text;
  EXPECT_EQ(1, commands.getCommand(kExternalPlatformWindows, &text));
  EXPECT_EQ("dir", text.getUTF8String());
  EXPECT_EQ(0, commands.getVariable("$INPUT", &text)) << "only the running platform's line is read";
  commands.reset();
  EXPECT_EQ(1, commands.getCommand(kExternalPlatformWindows, &text));
  EXPECT_TRUE(text.isEmpty());
  EXPECT_EQ(0, commands.useLock(kExternalPlatformMac));
  EXPECT_EQ(1, commands.useUnixPathOnMac());
}

TEST_F(ExternalCommandsTest, ALineBeginningWithAVariableLeavesItAsWritten) {
  tPreparedCommand command;
  ASSERT_EQ(1, commandsOf("$INPUT -v").prepareCommand({"/a b"}, "", "", "", &command));
  EXPECT_EQ("$INPUT -v", command.script);
}

TEST_F(ExternalCommandsTest, QuotedAndBareTokensEachGiveOneWord) {
  CInterfacePtr<IAssetAccess> asset = file("a b.tif");
  CInterfacePtr<IAssetAccess> folder = fileAsset(m_folder);
  CCopyingManager manager(m_folder);
  CXString output;
  ASSERT_EQ(1, commandsOf(printing("\"$INPUT\" $OUTPUT.png $INPUT")).executeCommand(&manager, asset, folder, &output));
  EXPECT_EQ(m_folder + "/a b.png", output.getUTF8String());
  const std::string input = m_folder + "/a b.tif";
  EXPECT_EQ(input + "\n" + m_folder + "/a b.png\n" + input + "\n", printed());
  EXPECT_EQ(0u, manager.copies) << "a file is its own input";
}

TEST_F(ExternalCommandsTest, FileNamesReachTheCommandAsTheyStand) {
  const char* const names[] = {
      "two  blanks", "say \"hi\"", "it's", "$HOME and ${PATH}", "`id`", "line\nbreak", "semi;colon && |pipe| >x",
      "back\\slash", "*"};
  // The token in each quoting the line may give it.
  // (a quote after it is part of the token; "]" ends it).
  const char* const spellings[] = {"$INPUT", "\"$INPUT\"", "'$INPUT'", "\"[$INPUT]\"", "'['$INPUT]"};
  CCopyingManager manager(m_folder);
  for (const char* name : names) {
    for (const char* spelling : spellings) {
      SCOPED_TRACE(std::string(name) + " as " + spelling);
      CInterfacePtr<IAssetAccess> asset = file(name);
      ASSERT_EQ(1, commandsOf(printing(spelling)).executeCommand(&manager, asset, nullptr, nullptr));
      const bool bracketed = std::string(spelling).find('[') != std::string::npos;
      const std::string path = m_folder + "/" + name;
      EXPECT_EQ((bracketed ? "[" + path + "]" : path) + "\n", printed());
    }
  }
  EXPECT_FALSE(exists(m_folder + "/x")) << "no redirection of a name ran";
}

TEST_F(ExternalCommandsTest, OutputPathsFollowTheToken) {
  CInterfacePtr<IAssetAccess> folder = fileAsset(m_folder);
  ASSERT_EQ(0, mkdir((m_folder + "/d.ab").c_str(), 0700));
  CInterfacePtr<IAssetAccess> dotted = fileAsset(m_folder + "/d.ab");
  CNamedAsset photo("Photo 12.tif"), eps("x.eps"), plain("x"), dots(".."), hidden(".tif");
  const struct {
    const char* line;
    IAssetAccess* source;
    IAssetAccess* destination;
    int result;
    std::string path;
  } cases[] = {
      {"c $OUTPUT.jpg", &photo, folder, 1, m_folder + "/Photo 12.jpg"},
      {"c $OUTPUT", &photo, folder, 1, m_folder + "/Photo 12"},
      {"c $OUTPUT=sheet.pdf", &photo, folder, 1, m_folder + "/sheet.pdf"},
      {"c $OUTPUT=out", &eps, folder, 1, m_folder + "/out"},
      {"c $OUTPUT.zip", &eps, folder, 1, m_folder + "/x.zip"},
      {"c $OUTPUT.zip", nullptr, folder, 1, m_folder + "/GenericAsset.zip"},
      // A dot of the folder's name is no extension of the asset's.
      {"c $OUTPUT.zip", &plain, dotted, 1, m_folder + "/d.ab/x.zip"},
      {"c $OUTPUT.zip", &hidden, folder, 1, m_folder + "/.tif.zip"},
      {"c $OUTPUT.zip", &dots, folder, 0, ""},
      {"c $OUTPUT=..", &photo, folder, 0, ""},
      {"c $INPUT", &photo, folder, 0, ""},
      {"c $OUTPUT", &photo, nullptr, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    CXString path;
    ASSERT_EQ(c.result, commandsOf(c.line).buildDestinationPath(c.source, CXString(), c.destination, &path));
    if (c.result) {
      EXPECT_EQ(c.path, path.getUTF8String());
    }
  }
}

TEST_F(ExternalCommandsTest, ACollectionRunsOnceWithEveryInput) {
  CInterfacePtr<IAssetAccess> first = file("one.tif"), second = file("two words.tif");
  CInterfacePtr<IAssetAccess> folder = fileAsset(m_folder);
  CCopyingManager manager(m_folder);
  CAssetList both({first, second}), single({first}), none({});
  CXString output;
  ASSERT_EQ(1, commandsOf(printing("$INPUT $OUTPUT.zip")).executeCommand(&manager, &both, folder, nullptr, &output));
  EXPECT_EQ(m_folder + "/GenericAsset.zip", output.getUTF8String());
  EXPECT_EQ(m_folder + "/one.tif\n" + m_folder + "/two words.tif\n" + m_folder + "/GenericAsset.zip\n", printed());
  ASSERT_EQ(1,
            commandsOf(printing("\"$INPUT\" $OUTPUT.zip")).executeCommand(&manager, &both, folder, nullptr, &output));
  EXPECT_EQ(m_folder + "/one.tif\n" + m_folder + "/two words.tif\n" + m_folder + "/GenericAsset.zip\n", printed());
  ASSERT_EQ(1, commandsOf(printing("$OUTPUT.zip")).executeCommand(&manager, &single, folder, nullptr, &output));
  EXPECT_EQ(m_folder + "/one.zip", output.getUTF8String());
  EXPECT_EQ(0, commandsOf(printing("$INPUT")).executeCommand(&manager, &both, folder, nullptr, &output))
      << "no output token";
  EXPECT_EQ(0, commandsOf(printing("$OUTPUT")).executeCommand(&manager, &none, folder, nullptr, &output));
  EXPECT_EQ(0, commandsOf(printing("$OUTPUT")).executeCommand(&manager, &both, nullptr, nullptr, &output));
}

TEST_F(ExternalCommandsTest, WithoutOutputTokenADestinationRunsNothing) {
  CInterfacePtr<IAssetAccess> asset = file("a.tif");
  CInterfacePtr<IAssetAccess> folder = fileAsset(m_folder);
  CCopyingManager manager(m_folder);
  EXPECT_EQ(0, commandsOf(printing("$INPUT")).executeCommand(&manager, asset, folder, nullptr));
  EXPECT_FALSE(exists(m_folder + "/args"));
}

TEST_F(ExternalCommandsTest, AFailingCommandRecordsItsErrorAndDropsTheTemporaryCopy) {
  CNamedAsset asset("x.eps");
  CCopyingManager manager(m_folder);
  EXPECT_EQ(0, commandsOf("test -e $INPUT && exit 1").executeCommand(&manager, &asset, nullptr, nullptr));
  EXPECT_EQ(19u, takeError());
  ASSERT_EQ(1u, manager.copies);
  EXPECT_FALSE(exists(manager.lastCopy));
  EXPECT_EQ(1, commandsOf("test -e $INPUT").executeCommand(&manager, &asset, nullptr, nullptr));
  EXPECT_FALSE(exists(manager.lastCopy));
}

TEST_F(ExternalCommandsTest, InfoCommandsGetThePreviewAndMetadataPaths) {
  CInterfacePtr<IAssetAccess> asset = file("in.tif"), preview = file("p w.jpg"), metadata = file("m.xml");
  CCopyingManager manager(m_folder);
  ASSERT_EQ(
      1, commandsOf(printing("$PREVIEW.jpg $METADATA x$OUTPUT")).getInfoByCommand(&manager, asset, preview, metadata));
  EXPECT_EQ(m_folder + "/p w.jpg\n" + m_folder + "/m.xml\nx\n", printed());
  ASSERT_EQ(1, commandsOf(printing("\"$PREVIEW\" \"$METADATA\"")).getInfoByCommand(&manager, asset, nullptr, nullptr));
  EXPECT_EQ("\n\n", printed()) << "an absent file is an empty word";
}

TEST_F(ExternalCommandsTest, LockedCommandsNeverOverlap) {
  CInterfacePtr<IAssetAccess> asset = file("a.tif");
  const std::string marks = m_folder + "/marks";
  CExternalCommands commands =
      commandsOf("echo start >> '" + marks + "'; sleep 0.05; echo end >> '" + marks + "'; : $INPUT");
  commands.setUseLock(kExternalPlatformRunning, 1, nullptr);
  CCopyingManager manager(m_folder);
  std::vector<std::thread> runners;
  int results[4] = {};
  for (int& result : results) {
    runners.emplace_back(
        [&, target = &result] { *target = commands.executeCommand(&manager, asset, nullptr, nullptr); });
  }
  for (std::thread& runner : runners) runner.join();
  for (int result : results) EXPECT_EQ(1, result);
  EXPECT_EQ("start\nend\nstart\nend\nstart\nend\nstart\nend\n", readFile(marks));
}

}  // namespace
