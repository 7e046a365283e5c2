// The DCS plug-in created through the component registry from the built
// module, over sets of files each test writes into a private folder and
// reaches through the POSIX file store's accesses; its ZIP packer is a
// recording double on the shelf of the asset-store manager the host gives,
// or the built ZIP packer plug-in.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "AssetStoreMgrStub.h"
#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "CActionManager.h"
#include "DcsPlateHeader.h"
#include "FourCharCode.h"
#include "IAssetAccess.h"
#include "IAssetConvert.h"
#include "IAssetProcessor.h"
#include "IAssetStore.h"
#include "IFieldSupport.h"
#include "IPack.h"
#include "IPackSDK.h"
#include "IPlugInModule.h"
#include "InstalledLocales.h"
#include "PackerHost.h"
#include "SessionFakes.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "UnixFileAssetAccess.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "uStringUtils.h"

namespace {

// Drives the built module as a host would and checks what comes back. The fixture registers and
// creates the module and initializes it with a manager whose shelf holds a packer; each test then
// writes small files and asks for partners through run, or for an archive through pack. Results
// are judged by the partner's name, by what the packer recorded and by the pending error, which
// outlives a call and so is reset at the end of the set-up. An asset without a readable name gives
// "" here, the same value the case tables use for "no partner".
std::string nameOf(IAssetAccess* asset) {
  unsigned short* units = nullptr;
  if (!asset || asset->getNameInContainer(&units) != kcomSuccess) return std::string();
  const std::string name = CXString(units).getUTF8String();
  uStringDispose(units);
  return name;
}

// The ZIP packer's stand-in: records what it is given and hands the
// destination folder back as the packed asset.
class RecordingPacker : public CStackCounted<IPlugInModule>, public IAssetPackaging {
 public:
  RecordingPacker() : CStackCounted(IID_IPlugInModule) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    // The class has two interface bases, so the packaging interface needs its own cast to get the
    // right pointer; other requests go to the counted base.
    if (iid != IID_IAssetPackaging) return CStackCounted::QueryInterface(iid, out);
    *out = static_cast<IAssetPackaging*>(this);
    // The pointer handed out carries a reference that the caller must release.
    AddRef();
    return kcomSuccess;
  }
  // Calls through either base end in the one count of CStackCounted.
  u32 AddRef() override { return CStackCounted::AddRef(); }
  u32 Release() override { return CStackCounted::Release(); }

  tResultCode initialize(IUnknown*, IOptions*) override { return kcomSuccess; }
  tResultCode getUIName(unsigned int, unsigned short**) override { return kcomNotImplemented; }
  tResultCode getVersion(unsigned int*) override { return kcomNotImplemented; }
  tResultCode showAboutDialog() override { return kcomNotImplemented; }
  tResultCode hasSetup() override { return 1; }
  tResultCode showSetupDialog(int*) override { return kcomNotImplemented; }

  tResultCode packageAssets(IAssetAccessCollection2* assets, IPackSDK* parameters, IAssetAccess* destination, int,
                            IProgressSDK*, int* cancelled, IAssetAccess** result) override {
    ++calls;
    int size = 0;
    assets->getCount(&size);
    for (int index = 0; index < size; ++index) {
      // Declared inside the loop so that each asset's reference is dropped before the next one is
      // fetched.
      CInterfacePtr<IAssetAccess> asset;
      assets->get(index, &asset);
      // Names are kept in the order of the collection, which lets a test check the order of the
      // set as well as its content.
      names.push_back(nameOf(asset));
    }
    CInterfacePtr<IPack> pack;
    CXString text;
    // Parameters may be null or lack the text; parm then keeps its earlier value.
    if (parameters && parameters->QueryInterface(IID_IPack, reinterpret_cast<void**>(&pack)) == kcomSuccess &&
        pack->getString("Parm"_4cc, &text) == kcomSuccess) {
      parm = text.getUTF8String();
    }
    *cancelled = 0;
    // The caller owns the result, so the destination it already holds gets a second reference.
    destination->AddRef();
    *result = destination;
    return kcomSuccess;
  }

  int calls = 0;
  std::vector<std::string> names;
  std::string parm;
};

// The host's asset-store manager: only the packer on its shelf.
class PackerShelf : public CStackCounted<CAssetStoreMgrStub> {
 public:
  PackerShelf() : CStackCounted(IID_IAssetStoreMgr) {}
  tResultCode getModule(const _GUID& classID, IPlugInModule** module) override {
    // Any other class is refused, so a module asking for something else than the ZIP packer fails
    // here.
    if (classID != CLSID_ZipPacker) return kcomFailure;
    packer.AddRef();
    *module = &packer;
    return kcomSuccess;
  }
  // A plain member, not a created object: it lives as long as the shelf, and tests read its
  // records directly after a call.
  RecordingPacker packer;
};

// Each test gets a fresh module, folder and shelf. The module is given the shelf's address, so
// TearDown releases the module while the shelf member still exists.
class DcsConverter : public InstalledLocales {
 protected:
  void SetUp() override {
    InstalledLocales::SetUp();
    // The module's texts are read through the text type's resources.
    xStringInit();
    const osFileSpec plugIn(DCS_CONVERTER_MODULE);
    ASSERT_EQ(1, comregRegisterModule(&plugIn));
    // The class can be created by its ID only after the module has been registered.
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_DcsConverter, IID_IPlugInModule,
                                                              reinterpret_cast<void**>(&module)));
    ASSERT_EQ(kcomSuccess, module->initialize(&shelf, nullptr));
    ASSERT_EQ(kcomSuccess, module->QueryInterface(IID_IAssetConvert, reinterpret_cast<void**>(&convert)));
    // Clears whatever the set-up left pending, so that a later takeError reports only what the
    // test itself caused.
    uerResetError();
  }
  void TearDown() override {
    // The interfaces go before xStringExit, since the module's texts depend on the resources that
    // call ends.
    convert = nullptr;
    module = nullptr;
    xStringExit();
    InstalledLocales::TearDown();
  }

  void write(const std::string& name, const std::string& bytes = "plate") { folder.writeFile(name, bytes); }

  CInterfacePtr<IAssetAccess> access(const std::string& name) {
    CInterfacePtr<IAssetAccess> made;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
    // function that returns one. An empty name gives the test folder itself.
    EXPECT_EQ(kcomSuccess, createAssetAccessFromPathname(nullptr, folder.path(name).c_str(), nullptr, &made)) << name;
    return made;
  }

  // What the command gives for the file: the partner's name, or "" when it
  // fails.
  std::string run(const char* command, const std::string& name) {
    CInterfacePtr<IAssetAccess> asset = access(name);
    unsigned short* parameters = nullptr;
    EXPECT_TRUE(CXString(command).getNewUString(&parameters));
    CInterfacePtr<IAssetAccess> partner;
    const tResultCode result = convert->convertAsset(asset, 0, parameters, &partner);
    uStringDispose(parameters);
    if (result != kcomSuccess) {
      // A failed command must also leave the out pointer null, not just return an error.
      EXPECT_FALSE(partner);
      return std::string();
    }
    return nameOf(partner);
  }

  PackerShelf shelf;
  TestFolder folder;
  CInterfacePtr<IPlugInModule> module;
  CInterfacePtr<IAssetConvert> convert;
};

// The comments land between the PostScript line and "%%EndComments", so each case has to end its
// own lines; a case with an "%%EndComments" of its own closes the header early.
std::string mainFile(const std::string& comments) { return "%!PS-Adobe-3.0 EPSF-3.0\n" + comments + "%%EndComments\n"; }

TEST_F(DcsConverter, NameRules) {
  // The files hold only "plate", which is no PostScript, so no header name interferes and the
  // suffixes alone decide. The GetMain cases for "photo.K" drop the winner of the case before,
  // which walks through the priority ".Main", ".EPS", ".DCS" and bare name. "getblack" and
  // "PHOTO.c" show that commands and suffixes ignore case. The last four cases must fail: a name
  // that is only a suffix, a main file asked for its main file, a missing plate and an unknown
  // command.
  const struct {
    std::vector<const char*> files;
    const char* asset;
    const char* command;
    const char* partner;  // "" when none
  } kCases[] = {
      {{"photo.eps", "photo.C", "photo.M", "photo.Y", "photo.K"}, "photo.eps", "GetCyan", "photo.C"},
      {{"photo.eps", "photo.C", "photo.M", "photo.Y", "photo.K"}, "photo.eps", "getblack", "photo.K"},
      {{"photo.eps", "photo_C.EPS"}, "photo.eps", "GetCyan", "photo_C.EPS"},
      {{"photo.eps", "photo.J"}, "photo.eps", "GetYellow", "photo.J"},
      {{"photo.K", "photo.Main", "photo.EPS", "photo.DCS", "photo"}, "photo.K", "GetMain", "photo.Main"},
      {{"photo.K", "photo.EPS", "photo.DCS", "photo"}, "photo.K", "GetMain", "photo.EPS"},
      {{"photo.K", "photo.DCS", "photo"}, "photo.K", "GetMain", "photo.DCS"},
      {{"photo.K", "photo"}, "photo.K", "GetMain", "photo"},
      {{"PHOTO.c", "PHOTO.EPS"}, "PHOTO.c", "GetMain", "PHOTO.EPS"},
      {{".C", ".EPS"}, ".C", "GetMain", ""},
      {{"photo.eps", "photo.C"}, "photo.eps", "GetMain", ""},
      {{"photo.eps"}, "photo.eps", "GetCyan", ""},
      {{"photo.eps", "photo.C"}, "photo.eps", "GetPurple", ""},
  };
  int index = 0;
  for (const auto& c : kCases) {
    // Each set in a folder of its own.
    const std::string set = "set" + std::to_string(index++) + "/";
    folder.makeFolder(set);
    for (const char* file : c.files) write(set + file);
    SCOPED_TRACE(std::string(c.asset) + " " + c.command);
    EXPECT_EQ(c.partner, run(c.command, set + c.asset));
    if (!*c.partner) {
      // Every kind of failure in the table reports the same module error.
      EXPECT_EQ(51012u, takeError());
    }
  }
}

TEST_F(DcsConverter, NamesFromTheMainFilesHeader) {
  // Where the header's name must not be used, the expected answer is "photo.C", the plate found by
  // suffix. That covers a plate without "Local", the main file naming itself, a missing file, and
  // comments behind the end of the header. "Disk:Folder:other.C" is cut to what follows its last
  // colon, "Red" stands for the magenta plate, and empty lines do not end the header.
  const struct {
    const char* comments;
    const char* command;
    const char* partner;
  } kCases[] = {
      {"%%CyanPlate: Disk:Folder:other.C\n", "GetCyan", "other.C"},
      {"%%PlateFile: (Red) EPS Local magenta plate.eps\n", "GetMagenta", "magenta plate.eps"},
      {"%%PlateFile: (Cyan) EPS #5000 20000\n", "GetCyan", "photo.C"},
      {"%%CyanPlate: PHOTO.EPS\n", "GetCyan", "photo.C"},
      {"%%CyanPlate: missing.C\n", "GetCyan", "photo.C"},
      {"%LINOBlackPlate: lino.K\n", "GetBlack", "lino.K"},
      {"%%EndComments\n%%CyanPlate: other.C\n", "GetCyan", "photo.C"},
      {"0 0 moveto\n%%CyanPlate: other.C\n", "GetCyan", "photo.C"},
      {"\r\n\r\n%%CyanPlate: other.C\r\n", "GetCyan", "other.C"},
      // Names that would lead out of the folder are not looked up.
      {"%%CyanPlate: ../outside.C\n", "GetCyan", "photo.C"},
      {"%%PlateFile: (Cyan) EPS Local ../outside.C\n", "GetCyan", "photo.C"},
      {"%%PlateFile: (Cyan) EPS Local ..\n", "GetCyan", "photo.C"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.comments);
    // All cases share one folder; the main file is overwritten each time, so only its comments
    // differ.
    write("photo.eps", mainFile(c.comments));
    // All candidates exist in every case, so a wrong choice shows up as another file's name rather
    // than as a plain failure.
    for (const char* file : {"photo.C", "other.C", "magenta plate.eps", "lino.K", "photo.K", "photo.M"}) write(file);
    EXPECT_EQ(c.partner, run(c.command, "photo.eps"));
  }
}

TEST_F(DcsConverter, ADosEpsMainFileAndLongLines) {
  // Writes a number as four bytes, lowest first, the byte order of the DOS EPS binary header.
  auto le32 = [](u32 v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  // Four signature bytes, four offset bytes and 22 zeros make 30 bytes, which is the offset
  // written: the PostScript text starts right behind them.
  write("dos.eps", "\xC5\xD0\xD3\xC6" + le32(30) + std::string(22, '\0') +
                       mainFile("%%CyanPlate: from-dos.C\n"));
  write("from-dos.C");
  // The plate the suffix rule would find, so the test fails if the header behind the binary part
  // goes unread.
  write("dos.C");
  EXPECT_EQ("from-dos.C", run("GetCyan", "dos.eps"));

  // A 300-character comment goes on as the next line, which is no comment.
  write("long.eps", mainFile("%%Title: " + std::string(291, 't') + "\n%%CyanPlate: other.C\n"));
  write("long.C");
  // Exists so that reading on past the long line would give "other.C" instead of "long.C".
  write("other.C");
  EXPECT_EQ("long.C", run("GetCyan", "long.eps"));
}

TEST_F(DcsConverter, HeadersOfSeveralFilesAtOnceKeepTheirOwnNames) {
  // Two files that differ only in the plate they name: any state shared between the reads could
  // show one file's name in the other's result.
  for (int i = 0; i < 2; ++i) write("m" + std::to_string(i) + ".eps", mainFile("%%CyanPlate: c" + std::to_string(i) + "\n"));
  std::string read[2];
  std::vector<std::thread> threads;
  for (int i = 0; i < 2; ++i) {
    CInterfacePtr<IAssetAccess> asset = access("m" + std::to_string(i) + ".eps");
    // The index and the asset are captured by value, because both loop variables are gone while
    // the thread may still run. Each thread writes only its own element of read.
    threads.emplace_back([&read, i, asset] {
      for (int round = 0; round < 50; ++round) {
        tDcsHeader header;
        // A failure in the first round leaves the element empty, which the final comparison
        // catches.
        if (readPostScriptHeader(asset, &header) != kcomSuccess) return;
        if (round == 0) read[i] = header.plates[kdcsCyan];
        // Once set, "changed" differs from every later header too, so a single wrong round stays
        // visible to the end.
        if (read[i] != header.plates[kdcsCyan]) read[i] = "changed";
      }
    });
  }
  // The results may be read only after both threads have ended.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ("c0", read[0]);
  EXPECT_EQ("c1", read[1]);
}

TEST_F(DcsConverter, AFileThatIsNoPostScriptHasNoHeaderNames) {
  // The plate comment is there, but the data do not start with "%!PS", so it must not be taken for
  // a header.
  write("photo.eps", "GIF89a%%CyanPlate: other.C\n");
  tDcsHeader header;
  EXPECT_EQ(kcomFailure, readPostScriptHeader(access("photo.eps"), &header));
  EXPECT_EQ("", header.plates[kdcsCyan]);
  write("photo.C");
  // An unreadable header is no error for the command: the search by suffix still finds the plate.
  EXPECT_EQ("photo.C", run("GetCyan", "photo.eps"));
}

class DcsPacking : public DcsConverter {
 protected:
  // Packs the set of `main` into the folder through the processor.
  tResultCode pack(const std::string& main, std::string* packed = nullptr) {
    CInterfacePtr<IAssetProcessor> processor;
    EXPECT_EQ(kcomSuccess, module->QueryInterface(IID_IAssetProcessor, reinterpret_cast<void**>(&processor)));
    CInterfacePtr<IAssetAccess> destination = access("");
    CInterfacePtr<IAssetAccess> result;
    // Neither 0 nor 1, so a flag the processor never sets is told apart from a real answer.
    int created = -1;
    const tResultCode made =
        processor->processAsset(access(main), nullptr, nullptr, 0, destination, 0, &created, &result);
    // Written only when there is a result, so the caller's string stays empty when nothing was
    // packed.
    if (packed && result) *packed = std::to_string(created);
    return made;
  }
  void writeSet(const std::string& base, const std::string& extension = ".eps") {
    // The header names no plates, so the set is put together from the suffixes alone.
    write(base + extension, mainFile(""));
    for (const char* plate : {".C", ".M", ".Y", ".K"}) write(base + plate);
  }
};

TEST_F(DcsPacking, TheMainFileAndItsFourPlatesInOrder) {
  writeSet("photo");
  // No asset had the archive's name: the packer's result is new, which the
  // processor's flag says whatever the packer's cancel flag answers.
  std::string created;
  ASSERT_EQ(kcomSuccess, pack("photo.eps", &created));
  EXPECT_EQ("1", created);
  // The main file comes first, then cyan, magenta, yellow and black, whatever order the folder
  // would list them in.
  EXPECT_EQ((std::vector<std::string>{"photo.eps", "photo.C", "photo.M", "photo.Y", "photo.K"}), shelf.packer.names);
  // The packer gets the archive's name as a quoted item of a parameter string.
  EXPECT_EQ("ZipFile=\"photo.zip\"", shelf.packer.parm);
}

TEST_F(DcsPacking, TheArchivesName) {
  // Only the last extension is replaced, a leading full stop starts no extension, and a double
  // quote in the name gets a backslash so that it does not end the quoted value.
  const struct {
    const char* main;
    const char* parm;
  } kCases[] = {
      {"my.photo.eps", "ZipFile=\"my.photo.zip\""},
      {".hidden", "ZipFile=\".hidden.zip\""},
      {"a\"b.eps", "ZipFile=\"a\\\"b.zip\""},
  };
  for (const char* plate : {"p.C", "p.M", "p.Y", "p.K"}) write(plate);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.parm);
    // The plates are named in the header because "p" is not the base name of any of these main
    // files; ".hidden" has no known suffix to replace either.
    write(c.main, mainFile("%%CyanPlate: p.C\n%%MagentaPlate: p.M\n%%YellowPlate: p.Y\n%%BlackPlate: p.K\n"));
    ASSERT_EQ(kcomSuccess, pack(c.main));
    EXPECT_EQ(c.parm, shelf.packer.parm);
  }
}

TEST_F(DcsPacking, AMissingPlateLeavesThePackerUncalled) {
  writeSet("photo");
  // The set is complete except for one plate, so the failure can come only from that plate.
  ASSERT_EQ(0, unlink(folder.path("photo.Y").c_str()));
  EXPECT_EQ(kcomFailure, pack("photo.eps"));
  // All partners have to be found before the packer is called; a partial set must never reach it.
  EXPECT_EQ(0, shelf.packer.calls);
  EXPECT_EQ(51012u, takeError());
}

TEST_F(DcsPacking, IsRefusedThroughTheConversionInterface) {
  writeSet("photo");
  // The set is complete, so the refusal comes from the interface used and not from a missing file.
  EXPECT_EQ("", run("GetAllPlatesAsZIP", "photo.eps"));
  EXPECT_EQ(51012u, takeError());
  EXPECT_EQ(0, shelf.packer.calls);
}

// The set packed by the built ZIP packer on the host's shelf.
class DcsPackingThroughThePacker : public DcsConverter {
 protected:
  void SetUp() override {
    // The base set-up must run first: it creates the module that is initialized again below.
    DcsConverter::SetUp();
    const osFileSpec plugIn(ZIP_PACKER_MODULE);
    ASSERT_EQ(1, comregRegisterModule(&plugIn));
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_ZipPacker, IID_IPlugInModule,
                                                              reinterpret_cast<void**>(&host.packer)));
    ASSERT_EQ(kcomSuccess, host.packer->initialize(&host, nullptr));
    // The second initialization replaces the recording shelf with the host that holds the built
    // packer.
    ASSERT_EQ(kcomSuccess, module->initialize(&host, nullptr));
  }
  void TearDown() override {
    // Released before the base class ends the text resources, like the module's own interfaces.
    host.packer = nullptr;
    DcsConverter::TearDown();
  }
  std::string entries(const std::string& archive) {
    std::string listed;
    // Lists one entry name per line in archive order. Error output is merged in, so a missing or
    // damaged archive shows its message in the failed comparison. The name stands in single quotes
    // for the shell and must contain none itself.
    FILE* pipe = popen(("unzip -Z1 '" + folder.path(archive) + "' 2>&1").c_str(), "r");
    char line[512];
    while (pipe && fgets(line, sizeof line, pipe)) listed += line;
    if (pipe) pclose(pipe);
    return listed;
  }

  PackerHost host;
};

TEST_F(DcsPackingThroughThePacker, TheSetBecomesOneArchiveBesideIt) {
  const struct {
    const char* main;
    const char* archive;
  } kCases[] = {{"photo.eps", "photo.zip"},
                // The quoted name is read back whole; the file store writes
                // the quote and the backslash as "_".
                {"a\"b \\ c.eps", "a_b _ c.zip"}};
  for (const char* plate : {"p.C", "p.M", "p.Y", "p.K"}) write(plate);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.main);
    write(c.main, mainFile("%%CyanPlate: p.C\n%%MagentaPlate: p.M\n%%YellowPlate: p.Y\n%%BlackPlate: p.K\n"));
    CInterfacePtr<IAssetProcessor> processor;
    ASSERT_EQ(kcomSuccess, module->QueryInterface(IID_IAssetProcessor, reinterpret_cast<void**>(&processor)));
    CInterfacePtr<IAssetAccess> result;
    int created = -1;
    ASSERT_EQ(kcomSuccess, processor->processAsset(access(c.main), nullptr, nullptr, 0, access(""), 0, &created,
                                                   &result))
        << takeError();
    EXPECT_EQ(c.archive, nameOf(result));
    EXPECT_EQ(1, created) << "a new file";
    // Entries keep the files' own names, even where the archive's file name had characters
    // replaced.
    EXPECT_EQ(std::string(c.main) + "\np.C\np.M\np.Y\np.K\n", entries(c.archive));
  }
  // Packed again, the set goes into the archive there, which is no new file.
  CInterfacePtr<IAssetProcessor> processor;
  ASSERT_EQ(kcomSuccess, module->QueryInterface(IID_IAssetProcessor, reinterpret_cast<void**>(&processor)));
  CInterfacePtr<IAssetAccess> result;
  int created = -1;
  ASSERT_EQ(kcomSuccess, processor->processAsset(access("photo.eps"), nullptr, nullptr, 0, access(""), 0, &created,
                                                 &result))
      << takeError();
  EXPECT_EQ("photo.zip", nameOf(result));
  // The flag tells a new archive from one that was already there.
  EXPECT_EQ(0, created);
  // The second run adds its five entries behind the first five; entries of the same name are not
  // replaced.
  EXPECT_EQ("photo.eps\np.C\np.M\np.Y\np.K\nphoto.eps\np.C\np.M\np.Y\np.K\n", entries("photo.zip"));
}

TEST_F(DcsConverter, PlatesInPostScriptAreKeptOutOfTheCatalog) {
  CInterfacePtr<IAssetStore> store;
  ASSERT_EQ(kcomSuccess, module->QueryInterface(IID_IAssetStore, reinterpret_cast<void**>(&store)));
  // A plate's name and PostScript content together: only this combination is refused. "photo.eps"
  // lacks the plate suffix and "x.C" the content, and both are accepted.
  write("photo.K", "%!PS-Adobe-3.0\n");
  write("photo.eps", mainFile(""));
  write("x.C", "not PostScript");
  EXPECT_EQ(kcomFailure, store->readAssetInformation(access("photo.K"), nullptr));
  EXPECT_EQ(204u, takeError());
  EXPECT_EQ(kcomSuccess, store->readAssetInformation(access("photo.eps"), nullptr));
  EXPECT_EQ(kcomSuccess, store->readAssetInformation(access("x.C"), nullptr));
  EXPECT_EQ(0u, takeError());
  // The caller's pending error stays its own.
  uerNoError(1000);
  // Looking into "x.C" finds no PostScript, and that inner failure must neither replace nor clear
  // the error that was already pending.
  EXPECT_EQ(kcomSuccess, store->readAssetInformation(access("x.C"), nullptr));
  EXPECT_EQ(1000u, takeError());
}

// Both languages have to give the same name, so a language without texts falls back instead of
// failing.
TEST_F(DcsConverter, TheModulesAnswers) {
  // English, and a language without texts of its own.
  for (const unsigned language : {1u, 7u}) {
    unsigned short* name = nullptr;
    ASSERT_EQ(kcomSuccess, module->getUIName(language, &name));
    EXPECT_EQ("DCS 1.0 Plates", CXString(name).getUTF8String()) << language;
    uStringDispose(name);
  }
  unsigned version = 0;
  EXPECT_EQ(kcomSuccess, module->getVersion(&version));
  EXPECT_EQ(1u, version);
  CInterfacePtr<IFieldSupport> fields;
  ASSERT_EQ(kcomSuccess, module->QueryInterface(IID_IFieldSupport, reinterpret_cast<void**>(&fields)));
  // Starts at a value other than the expected 0, so the test sees that the call really wrote it.
  unsigned count = 9;
  EXPECT_EQ(kcomSuccess, fields->countFields(&count));
  EXPECT_EQ(0u, count);
  CInterfacePtr<IAssetStore> store;
  ASSERT_EQ(kcomSuccess, module->QueryInterface(IID_IAssetStore, reinterpret_cast<void**>(&store)));
  EXPECT_EQ(1, store->canBrowseForAsset(0));
  int needs = 0;
  CInterfacePtr<IAssetProcessor> processor;
  ASSERT_EQ(kcomSuccess, module->QueryInterface(IID_IAssetProcessor, reinterpret_cast<void**>(&processor)));
  EXPECT_EQ(kcomSuccess, processor->needsAssetAccess(&needs));
  EXPECT_EQ(1, needs);
}

}  // namespace
