// The parameter text of the command processor: reading lines and keys,
// the lock and path flags, writing and reading back, and the 'Parm' item
// of option packs.

#include <gtest/gtest.h>

#include <string>

#include "CInterfacePtr.h"
#include "CommandProcessorParams.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "IPackSDK.h"
#include "comsComponentsFactory.h"
#include "uStringUtils.h"

namespace command_processor_params_test {

// A failed getCommand is reported here but does not stop the test; the comparison in the caller
// still runs.
std::string commandOf(const CCommandProcParams& parameters, int platform) {
  CXString text;
  EXPECT_EQ(1, parameters.commands().getCommand(platform, &text));
  return text.getUTF8String();
}

// Parameter texts arrive as UTF-16 (a text made from bytes would have its
// line feeds turned into carriage returns).
CXString textOf(const std::u16string& units) {
  CXString text;
  text.setUChars(reinterpret_cast<const unsigned short*>(units.data()), u32(units.size()), 0);
  return text;
}

// Gives the settings in their written form, so one comparison covers commands, locks and the path
// flag together.
std::string written(const CCommandProcParams& parameters) {
  CXString text;
  EXPECT_EQ(1, parameters.getAsString(&text));
  return text.getUTF8String();
}

// Each row names the Windows and the Linux command expected after parsing; an empty string means
// that no command was set. Both are checked in every row, so a value that lands on the wrong
// platform shows up.
TEST(CommandProcParams, ReadsKeysAndValuesOfEachLine) {
  const struct {
    const char* what;
    const char16_t* text;
    const char* windows;
    const char* linux;
  } cases[] = {
      {"two commands", u"CmdWin=copy a b\rCmdLin=cp \"$INPUT\" $OUTPUT", "copy a b", "cp \"$INPUT\" $OUTPUT"},
      {"keys ignore case", u"cmdlin=ls", "", "ls"},
      {"blank before = is another key", u"CmdLin =ls", "", ""},
      {"value trimmed of blanks and tabs", u"CmdLin= \t ls -l \t", "", "ls -l"},
      {"leading blanks, tabs and returns skipped", u" \t\r\r CmdLin=ls", "", "ls"},
      {"line feeds are no line ends", u"CmdLin=a\nCmdWin=b", "", "a\nCmdWin=b"},
      {"an empty key skips its line", u"=CmdLin=x\rCmdWin=w", "w", ""},
      {"an unknown key is ignored", u"Nonsense=1\rCmdLin=ls", "", "ls"},
      {"the value keeps later = signs", u"CmdLin=a=b", "", "a=b"},
      {"an empty value empties the command", u"CmdLin=ls\rCmdLin=", "", ""},
  };
  for (const auto& c : cases) {
    // A new object for each row, so no setting carries over from the row before.
    CCommandProcParams parameters;
    EXPECT_EQ(1, parameters.initFromString(textOf(c.text))) << c.what;
    EXPECT_EQ(c.windows, commandOf(parameters, kExternalPlatformWindows)) << c.what;
    EXPECT_EQ(c.linux, commandOf(parameters, kExternalPlatformLinux)) << c.what;
  }
}

// The rows pin down that only "false" and "0" mean no: "off" still turns the lock on. For
// MacNativePath the outcome is reversed, and the key alone gives 0.
TEST(CommandProcParams, ReadsTheLockAndPathFlags) {
  const struct {
    const char16_t* text;
    int lock;
    int unixPath;
  } cases[] = {
      {u"", 0, 1},
      {u"LockLin", 1, 1},
      {u"LockLin=FALSE", 0, 1},
      {u"LockLin=0", 0, 1},
      {u"LockLin=off", 1, 1},
      {u"lockLIN=yes", 1, 1},
      {u"MacNativePath", 0, 0},
      {u"MacNativePath=false", 0, 1},
      {u"MacNativePath=0", 0, 1},
      {u"MacNativePath=1", 0, 0},
  };
  for (const auto& c : cases) {
    CCommandProcParams parameters;
    parameters.initFromString(textOf(c.text));
    // The row's own text labels a failure, since these rows have no description.
    const std::string shown = textOf(c.text).getUTF8String();
    EXPECT_EQ(c.lock, parameters.commands().useLock(kExternalPlatformLinux)) << shown;
    EXPECT_EQ(c.unixPath, parameters.commands().useUnixPathOnMac()) << shown;
  }
}

TEST(CommandProcParams, WritesWhatItReadsBack) {
  CCommandProcParams parameters;
  // Reset settings write nothing, although their use-Unix-path flag is set: only the cleared flag
  // has a line.
  EXPECT_EQ("", written(parameters));
  // The keys are given out of order on purpose of the comparison below: CmdSol comes before CmdMac
  // here, and a lock comes before any command.
  parameters.initFromString(textOf(u"LockSol\rCmdSol=s\rMacNativePath\rCmdMac=m \"$INPUT\"\rLockWin=1\rCmdLin=a\nb"));
  const std::string text = written(parameters);
  // The output follows the platform order, commands first, whatever the input order was.
  // "LockWin=1" comes back as the bare key, and the line feed inside the Linux command survives.
  EXPECT_EQ("CmdMac=m \"$INPUT\"\rCmdLin=a\nb\rCmdSol=s\rLockWin\rLockSol\rMacNativePath", text);
  CXString stored;
  ASSERT_EQ(1, parameters.getAsString(&stored));
  // A second object reads the stored text, so equal output cannot come from settings left in the
  // first.
  CCommandProcParams again;
  again.initFromString(stored);
  EXPECT_EQ(text, written(again));
  // Reading starts from reset settings.
  again.initFromString(CXString("CmdLin=x"));
  EXPECT_EQ("CmdLin=x", written(again));
  unsigned short* units = nullptr;
  ASSERT_EQ(1, again.getAsUString(&units));
  EXPECT_EQ("CmdLin=x", CXString(units).getUTF8String());
  // getAsUString made this string for the caller, so the test has to release it.
  uStringDispose(units);
  EXPECT_EQ(0, again.getAsString(nullptr));
}

TEST(CommandProcParams, TravelsUnderParmInOptionPacks) {
  CInterfacePtr<IPack> pack;
  // The pack starts without any item, which the first check needs.
  ASSERT_EQ(kcomSuccess, createRecPackInstance(&pack));
  CCommandProcParams parameters;
  // Without 'Parm' the settings stay.
  parameters.initFromString(CXString("CmdLin=kept"));
  // The answer is 1 although nothing was read, so the command has to be compared as well to see
  // that it was kept.
  EXPECT_EQ(1, parameters.initFromPack(pack));
  EXPECT_EQ("kept", commandOf(parameters, kExternalPlatformLinux));
  parameters.initFromString(CXString("CmdLin=cp\rLockLin"));
  ASSERT_EQ(1, parameters.saveToPack(pack));
  CXString stored;
  // Reads the item straight from the pack, which checks the key and the stored text without
  // relying on initFromPack.
  ASSERT_EQ(kcomSuccess, pack->getString("Parm"_4cc, &stored));
  EXPECT_EQ("CmdLin=cp\rLockLin", stored.getUTF8String());

  CInterfacePtr<IPackSDK> sdk;
  // The same pack seen through its other interface: initFromPackSDK has to find its way back to
  // IPack and to the text saved above.
  ASSERT_EQ(kcomSuccess, pack->QueryInterface(IID_IPackSDK, reinterpret_cast<void**>(&sdk)));
  CCommandProcParams loaded;
  ASSERT_EQ(1, loaded.initFromPackSDK(sdk));
  EXPECT_EQ("CmdLin=cp\rLockLin", written(loaded));
  // A null pack answers 0 on each of these paths, which sets it apart from a pack without the key,
  // where the answer is 1.
  EXPECT_EQ(0, loaded.initFromPack(nullptr));
  EXPECT_EQ(0, loaded.initFromPackSDK(nullptr));
  EXPECT_EQ(0, loaded.saveToPackSDK(nullptr));
}

}  // namespace command_processor_params_test
