// The OPI plug-in created through the component registry from the built
// module, over layout and high-resolution files each test writes into a
// private folder and reaches through the POSIX file store's accesses; the
// host (OpiTestHost.h) opens native files in that folder and records what
// its filter manager is handed.

#include <gtest/gtest.h>

#include <string>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "EpsHeaderBuilder.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IAssetAccess.h"
#include "IAssetConvert.h"
#include "IAssetProcessor.h"
#include "IAssetRef.h"
#include "IAssetStore.h"
#include "IFieldSupport.h"
#include "IOPIAssetProcessor.h"
#include "IPack.h"
#include "IPackSDK.h"
#include "IParametersDialog.h"
#include "IPlugInModule.h"
#include "InstalledLocales.h"
#include "MemoryCategoryList.h"
#include "OpiFixtures.h"
#include "OpiTestHost.h"
#include "RecordingAssetInformation.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "UnixFileAssetAccess.h"
#include "UnixFileAssetRef.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uStringUtils.h"

namespace {

using namespace opi_fixtures;

// Drives the converter component through its COM interfaces and compares the partner files, record
// fields and error numbers it gives with expected values, mostly held in small tables. A typical
// test sets options, writes files, then calls run for a conversion or catalog for a read, and both
// open the file with access before handing it to the module made in SetUp. The module gets the
// address of one options object at initialize, and tests change that object between calls and
// expect the next call to follow it. The byte constants select settings in that object. TearDown
// lets go of the interface pointers before it checks what the host still has out.
constexpr unsigned char kHeliosAware = 0x01;
constexpr unsigned char kLayoutExtension = 0x02;
constexpr unsigned char kLayoutsOnly = 0x03;
constexpr unsigned char kCCAware = 0x04;
constexpr unsigned char kCCAddCategory = 0x07;
constexpr unsigned char kCCCategory = 0x08;

// Gives "" for a null asset or a failed call, so the tables can use "" to mean that no partner was
// found. The returned units belong to the caller and are disposed after the copy into the string.
std::string nameOf(IAssetAccess* asset) {
  unsigned short* units = nullptr;
  if (!asset || asset->getNameInContainer(&units) != kcomSuccess) return std::string();
  const std::string name = CXString(units).getUTF8String();
  uStringDispose(units);
  return name;
}

// Takes over the string it is given: the text is copied first and the units disposed after, so the
// caller must not use or free them again. Null gives "".
std::string takeText(unsigned short* units) {
  const std::string text = units ? CXString(units).getUTF8String() : std::string();
  uStringDispose(units);
  return text;
}

// The set handed to the recording information object when a test starts a read. A field missing
// here cannot be relied on in a later text, integer or has check, so extend the list when a test
// looks at a new field.
CStdSet<_GUID> recordFields() {
  CStdSet<_GUID> fields;
  for (const _GUID& field : {g_fidOPISystem, g_fidOPIHiResPathname, g_fidCategories, g_fidIPTCCategory}) {
    fields.add(field);
  }
  return fields;
}

// Fixture that builds one module instance per test, with its own host, options, category list and
// folder, so settings and files from one test do not reach the next.
class OpiConverter : public InstalledLocales {
 protected:
  // The order matters: the module file is registered before CoCreateInstance looks up its class,
  // and initialize runs before the other two interfaces are used. A failed ASSERT here makes gtest
  // skip the test body but still call TearDown, which copes with pointers that are still null.
  void SetUp() override {
    InstalledLocales::SetUp();
    xStringInit();
    const osFileSpec plugIn(OPI_CONVERTER_MODULE);
    ASSERT_EQ(1, comregRegisterModule(&plugIn));
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_OpiConverter, IID_IPlugInModule,
                                                               reinterpret_cast<void**>(&module)));
    ASSERT_EQ(kcomSuccess, module->initialize(static_cast<IAssetStoreMgr*>(&host), &options));
    ASSERT_EQ(kcomSuccess, module->QueryInterface(IID_IAssetConvert, reinterpret_cast<void**>(&convert)));
    ASSERT_EQ(kcomSuccess, module->QueryInterface(IID_IAssetStore, reinterpret_cast<void**>(&store)));
    // Clears whatever error the set-up left pending, because several tests expect takeError to
    // give 0 after their own calls.
    uerResetError();
  }
  void TearDown() override {
    // The three pointers refer to the same component, so it can go away only when the last is
    // cleared. Doing this by hand, rather than leaving it to the members' destructors, lets the
    // next check see the host after the module's release.
    convert = nullptr;
    store = nullptr;
    module = nullptr;
    // Anything other than 0 means something obtained from the host was not given back. Pointers
    // local to a test body are already gone here, since gtest calls TearDown after the body
    // returns.
    EXPECT_EQ(0u, host.held());
    xStringExit();
    InstalledLocales::TearDown();
  }

  // Writes straight into the options map, past the module. A value set before the first read
  // therefore counts as already present, and the default is not expected to replace it.
  void setInteger(unsigned char setting, int value) {
    options.integers[COpiTestOptions::key(COpiTestOptions::setting(setting))] = value;
  }
  void setText(unsigned char setting, const std::string& value) {
    options.texts[COpiTestOptions::key(COpiTestOptions::setting(setting))] = value;
  }

  // The default bytes are plain text and form no EPS, TIFF or JPEG header, so a file written with
  // them can be paired only by its name or by a path that leads to it. Subfolders in the name must
  // have been made before.
  std::string write(const std::string& name, const std::string& bytes = "high-resolution image data") {
    return folder.writeFile(name, bytes);
  }

  // A failure is reported with the file's name but does not stop the test, and the returned
  // pointer may then be null.
  CInterfacePtr<IAssetAccess> access(const std::string& name) {
    CInterfacePtr<IAssetAccess> made;
    EXPECT_EQ(kcomSuccess, createAssetAccessFromPathname(nullptr, folder.path(name).c_str(), nullptr, &made)) << name;
    return made;
  }

  // What the command gives for the file: the partner's name, or "" when it
  // fails.
  std::string run(const char* command, const std::string& name) {
    unsigned short* parameters = nullptr;
    // The command travels as a newly allocated Unicode string, which stays alive during the call
    // and is disposed right after it, on success and failure alike.
    EXPECT_TRUE(CXString(command).getNewUString(&parameters));
    CInterfacePtr<IAssetAccess> partner;
    const tResultCode result = convert->convertAsset(access(name), 0, parameters, &partner);
    uStringDispose(parameters);
    if (result != kcomSuccess) {
      // A failed conversion must also leave the out pointer null, so that a caller cannot pick up
      // a half-made partner.
      EXPECT_FALSE(partner);
      return std::string();
    }
    return nameOf(partner);
  }

  // The category list is offered before the read because the module may add a category while it
  // fills the record. The list is a member of the fixture, so a second catalog call in the same
  // test sees the categories made by the first.
  tResultCode catalog(const std::string& name, CRecordingAssetInformation* info) {
    info->offerCategories(&categories);
    return store->readAssetInformation(access(name), info);
  }

  // The module receives raw addresses of host and options, so both must outlive it. Members are
  // destroyed in reverse order, which keeps them declared above the interface pointers.
  COpiTestHost host;
  COpiTestOptions options;
  CMemoryCategoryList categories;
  TestFolder folder;
  CInterfacePtr<IPlugInModule> module;
  CInterfacePtr<IAssetConvert> convert;
  CInterfacePtr<IAssetStore> store;
};

TEST_F(OpiConverter, ModuleAnswers) {
  unsigned short* name = nullptr;
  ASSERT_EQ(kcomSuccess, module->getUIName(0, &name));
  EXPECT_EQ("OPI Images", takeText(name));
  unsigned version = 0;
  EXPECT_EQ(kcomSuccess, module->getVersion(&version));
  EXPECT_EQ(1u, version);
  EXPECT_EQ(1, module->hasSetup());

  CInterfacePtr<IFieldSupport> fields;
  ASSERT_EQ(kcomSuccess, module->QueryInterface(IID_IFieldSupport, reinterpret_cast<void**>(&fields)));
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, fields->countFields(&count));
  EXPECT_EQ(4u, count);
  CInterfacePtr<IFieldSupport2> flags;
  ASSERT_EQ(kcomSuccess, module->QueryInterface(IID_IFieldSupport2, reinterpret_cast<void**>(&flags)));
  // The values are compared whole, so a single added or dropped flag bit fails the row. Change a
  // row together with the flags the module reports.
  const struct {
    _GUID field;
    unsigned flags;
  } kFlags[] = {{g_fidNotes, 0x2D}, {g_fidCategories, 0x55}, {g_fidOPISystem, 0x28}, {g_fidOPIHiResPathname, 0x28}};
  for (const auto& c : kFlags) {
    unsigned got = 0;
    EXPECT_EQ(kcomSuccess, flags->getFieldFlags(c.field, &got));
    EXPECT_EQ(c.flags, got);
  }
  CInterfacePtr<IFieldSupport3> master;
  ASSERT_EQ(kcomSuccess, module->QueryInterface(IID_IFieldSupport3, reinterpret_cast<void**>(&master)));
  unsigned short* category = nullptr;
  ASSERT_EQ(kcomSuccess, master->getDefaultMasterCategoryName(&category));
  EXPECT_EQ("$Categories", takeText(category));

  CInterfacePtr<IParametersDialog> dialog;
  ASSERT_EQ(kcomSuccess, module->QueryInterface(IID_IParametersDialog, reinterpret_cast<void**>(&dialog)));
  // Starts at the opposite of the expected answer, so a call that succeeds without writing its
  // result is caught; needs below starts at 0 for the same reason.
  int has = 1;
  EXPECT_EQ(kcomSuccess, dialog->hasParametersDialog(&has));
  EXPECT_EQ(0, has);
  CInterfacePtr<IAssetProcessor> processor;
  ASSERT_EQ(kcomSuccess, module->QueryInterface(IID_IAssetProcessor, reinterpret_cast<void**>(&processor)));
  int needs = 0;
  EXPECT_EQ(kcomSuccess, processor->needsAssetAccess(&needs));
  EXPECT_EQ(1, needs);
  EXPECT_EQ(1, store->canCreateAssetRef());
  EXPECT_EQ(kcomNotImplemented, store->writeAssetInformation(nullptr, nullptr));
}

TEST_F(OpiConverter, InitializeNeedsBothManagers) {
  // A second instance is used because the fixture's module is already initialized with a complete
  // host.
  CInterfacePtr<IPlugInModule> other;
  ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_OpiConverter, IID_IPlugInModule,
                                                             reinterpret_cast<void**>(&other)));
  // With the filter manager withheld, the host pointer itself is still good and the missing
  // interface gives kcomNoInterface. A null host gives kcomFailure instead.
  host.offersFilterMgr = false;
  EXPECT_EQ(kcomNoInterface, other->initialize(static_cast<IAssetStoreMgr*>(&host), &options));
  EXPECT_EQ(kcomFailure, other->initialize(nullptr, &options));
}

// Each EPS comment of an OPI system: the system's name and the path the
// record receives. HELIOS layout files are cataloged with layouts only on.
TEST_F(OpiConverter, EpsCommentsOfTheOpiSystems) {
  setInteger(kLayoutsOnly, 1);
  // A path ending in a slash gets the layout file's own name: /hires/ becomes /hires/photo.eps.
  // The first matching comment decides the system, so the IPT line ahead of the ALD line gives
  // IPT, and the reverse order gives ALD. For HeliosRefID the parentheses, the {1234} prefix and
  // the backslashes drop out, whereas HeliosIncludeEPS keeps its {x}. The bodyLines(20) and
  // bodyLines(21) rows fix how far down the search goes.
  const struct {
    std::string comments;
    const char* system;  // "" when the file is no layout file
    const char* path;
  } kCases[] = {
      {"%ALDImageFileName: \t/hires/\n", "ALD", "/hires/photo.eps"},
      {"%%IPTSourceType: scan\n%%Title: x\n%ALDImageFileName: /hires/pic.tif\n", "IPT", "/hires/pic.tif"},
      {"%ALDImageFileName: /first/\n%%IPTSourceType: scan\n", "ALD", "/first/photo.eps"},
      {"%%CompFileName:  Disk:Images:big.eps\n", "CompFile", "Disk:Images:big.eps"},
      {"%%FSSampleHiResBinPath: /fs/\n", "FSSample", "/fs/photo.eps"},
      {"%%For: 4Sight LinoPrint\n", "", ""},
      {"%9BitsRef: /nine/bits.eps\n", "", ""},
      {"%%HeliosRefID: ({1234}/Vol/Ima\\\\ges/pic.tif)\n", "HELIOS OPI", "/Vol/Images/pic.tif"},
      {"%HELRefID: {id}/p/q.tif\n", "HELIOS OPI", "/p/q.tif"},
      {"%%HeliosIncludeEPS: ({x}/a/b.eps)\n", "HELIOS OPI", "{x}/a/b.eps"},
      // A system found with an empty path: later lines of its path
      // comment are searched.
      {"%%CompFileName: \n%%Title: t\n%%CompFileName: /later.eps\n", "CompFile", "/later.eps"},
      {eps_builder::bodyLines(20) + "%%CompFileName: /after20.eps\n", "CompFile", "/after20.eps"},
      {eps_builder::bodyLines(21) + "%%CompFileName: /after21.eps\n", "", ""},
      {"%%Title: no reference\n", "", ""},
  };
  int index = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.comments);
    // The file must be called photo.eps in every row, because the rows with a trailing slash
    // expect that name in the path. A numbered folder per row, set0/, set1/ and so on, keeps the
    // files apart.
    const std::string set = "set" + std::to_string(index++) + "/";
    folder.makeFolder(set);
    write(set + "photo.eps", eps(c.comments));
    CRecordingAssetInformation info(recordFields());
    EXPECT_EQ(kcomSuccess, catalog(set + "photo.eps", &info));
    EXPECT_EQ(c.system, info.text(g_fidOPISystem));
    EXPECT_EQ(c.path, info.text(g_fidOPIHiResPathname));
  }
}

TEST_F(OpiConverter, ReferencesInDosEpsTiffAndJpegLayoutFiles) {
  setInteger(kLayoutsOnly, 1);
  // The DOS header is 4 + 4 + 22 = 30 bytes long, matching the offset 30 stored in it, so the EPS
  // text starts where the header says. The two TIFF rows hold the same reference in both byte
  // orders. The last two rows carry no usable reference: one has a record with another identifier,
  // the other leaves the tag out because its type is 0.
  const struct {
    const char* name;
    std::string bytes;
    const char* path;
  } kCases[] = {
      {"dos.eps", "\xC5\xD0\xD3\xC6" + le32(30) + std::string(22, '\0') + eps("%%CompFileName: /dos/hi.eps\n"),
       "/dos/hi.eps"},
      {"le.tif", tiff(false, "{9}/Server/Images/le.tif"), "/Server/Images/le.tif"},
      {"be.tif", tiff(true, "{9}/Server/Images/le.tif"), "/Server/Images/le.tif"},
      {"helios.jpg", jpeg(heliosRecord("HSIDHOPI", "{0}/Server/Images/j.tif")), "/Server/Images/j.tif"},
      {"norecord.jpg", jpeg(heliosRecord("HSIDNONE", "{0}/x")), ""},
      {"plain.tif", tiff(false, "", 0), ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    write(c.name, c.bytes);
    CRecordingAssetInformation info(recordFields());
    EXPECT_EQ(kcomSuccess, catalog(c.name, &info));
    EXPECT_EQ(c.path, info.text(g_fidOPIHiResPathname));
    // Checks presence, not just empty text: a file without a reference must leave the system field
    // out of the record altogether.
    EXPECT_EQ(*c.path != 0, info.has(g_fidOPISystem));
  }
}

TEST_F(OpiConverter, HeliosPairsByTheirNames) {
  folder.makeFolder("beside");
  write("beside/photo.tif", tiff(false, "", 0));
  // The stored reference points to a folder that does not exist here, so finding the partner
  // proves that the names were used and not the path in the tag.
  write("beside/photo.tif.lay", tiff(false, "{1}/Elsewhere/photo.tif"));
  folder.makeFolder("F");
  folder.makeFolder("F/layouts");
  write("F/photo.eps");
  // The partner in the layouts folder may differ in its extension: photo.eps goes with
  // layouts/photo.tif, and shot.tif below goes with layouts/shot.TIF.
  write("F/layouts/photo.tif", tiff(true, "{1}/Elsewhere/photo.eps"));
  write("F/exact.tif");
  write("F/layouts/exact.tif", tiff(true, "{1}/Elsewhere/exact.tif"));
  folder.makeFolder("G");
  folder.makeFolder("G/layouts");
  write("G/shot.tif");
  write("G/layouts/shot.TIF", tiff(true, "{1}/x"));
  // Asking for the side a file is already on gives the file itself, as with GetHiRes on
  // beside/photo.tif. The command is matched ignoring case.
  const struct {
    const char* command;
    const char* asset;
    const char* partner;
  } kCases[] = {
      {"GetHiRes", "beside/photo.tif.lay", "photo.tif"},  {"gethires", "beside/photo.tif.lay", "photo.tif"},
      {"GetLowRes", "beside/photo.tif", "photo.tif.lay"}, {"GETLOWRES", "beside/photo.tif.lay", "photo.tif.lay"},
      {"GetHiRes", "beside/photo.tif", "photo.tif"},      {"GetHiRes", "F/layouts/photo.tif", "photo.eps"},
      {"GetHiRes", "F/layouts/exact.tif", "exact.tif"},   {"GetLowRes", "F/photo.eps", "photo.tif"},
      {"GetLowRes", "F/exact.tif", "exact.tif"},          {"GetLowRes", "G/shot.tif", "shot.TIF"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.asset);
    EXPECT_EQ(c.partner, run(c.command, c.asset));
  }
  // The low-resolution file of F/layouts/photo.tif lies in the layouts
  // folder, not beside the high-resolution file.
  CInterfacePtr<IAssetAccess> layout;
  unsigned short* command = nullptr;
  ASSERT_TRUE(CXString("GetLowRes").getNewUString(&command));
  // Calls the converter directly, since run returns only the partner's name and the folder is
  // needed here.
  ASSERT_EQ(kcomSuccess, convert->convertAsset(access("F/photo.eps"), 0, command, &layout));
  uStringDispose(command);
  CInterfacePtr<IAssetAccess> container;
  ASSERT_EQ(kcomSuccess, layout->getContainer(&container));
  EXPECT_EQ("layouts", nameOf(container));
}

TEST_F(OpiConverter, LayoutExtensionAndHeliosAwarenessFromTheSettings) {
  write("photo.tif");
  write("photo.tif.OPI", tiff(false, "{1}/Elsewhere/photo.tif"));
  write("photo.tif.lay", tiff(false, "{1}/Elsewhere/photo.tif"));
  write("other.tif");
  write("other.tif.opi", tiff(false, "{1}/Elsewhere/other.tif"));
  setText(kLayoutExtension, ".OPI");
  // Both photo.tif.OPI and photo.tif.lay are present, so this shows that the setting replaces the
  // default extension and does not add to it.
  EXPECT_EQ("photo.tif.OPI", run("GetLowRes", "photo.tif"));
  // The extension is cut off ignoring case.
  EXPECT_EQ("other.tif", run("GetHiRes", "other.tif.opi"));
  setInteger(kHeliosAware, 0);
  // With the awareness off, the name pair is no longer recognized. The command fails, but quietly:
  // no error number is left for the user.
  EXPECT_EQ("", run("GetLowRes", "photo.tif"));
  EXPECT_EQ(0u, takeError());
}

TEST_F(OpiConverter, UnknownCommandsAndFilesOutsideOpi) {
  write("photo.tif");
  write("photo.tif.lay", tiff(false, "{1}/x"));
  write("alone.eps", eps("%%Title: nothing\n"));
  EXPECT_EQ("", run("GetPlates", "photo.tif"));
  // The parameter is read while the error is still pending, then the number is taken. An unknown
  // command is reported with its name, unlike the two commands below on a file outside OPI, which
  // fail without an error.
  EXPECT_EQ(51012u, [] {
    EXPECT_EQ("GetPlates", pendingErrorParam());
    return takeError();
  }());
  EXPECT_EQ("", run("GetHiRes", "alone.eps"));
  EXPECT_EQ("", run("GetLowRes", "alone.eps"));
  EXPECT_EQ(0u, takeError());
  CRecordingAssetInformation info(recordFields());
  EXPECT_EQ(kcomSuccess, catalog("alone.eps", &info));
  // Cataloging a file that is no OPI file counts as success and adds nothing to the record.
  EXPECT_EQ(0u, info.count());
  EXPECT_EQ(0u, takeError());
}

TEST_F(OpiConverter, TheReferencesPathFindsTheHighResolutionFile) {
  folder.makeFolder("hires");
  const std::string hiRes = write("hires/big.eps");
  folder.makeFolder("pages");
  write("pages/direct.eps", eps("%%CompFileName: " + hiRes + "\n"));
  write("pages/mac.eps", eps("%%CompFileName: Server:Images:near.eps\n"));
  write("pages/near.eps");
  folder.makeFolder("pages/layouts");
  write("pages/layouts/up.eps", eps("%%CompFileName: C:\\Images\\near.eps\n"));
  write("pages/layouts/dots.eps", eps("%%CompFileName: Server:..\n"));
  write("pages/missing.eps", eps("%%CompFileName: /nowhere/gone.eps\n"));
  // The full path is used when it leads to a file, as in direct.eps. Otherwise the last part of
  // the path is looked for near the layout: mac.eps finds near.eps in its own folder, and up.eps,
  // lying in layouts, finds it one folder up. A last part of .. must not be taken for a file name,
  // and a name found nowhere gives no partner.
  const struct {
    const char* asset;
    const char* partner;
  } kCases[] = {
      {"pages/direct.eps", "big.eps"}, {"pages/mac.eps", "near.eps"}, {"pages/layouts/up.eps", "near.eps"},
      {"pages/layouts/dots.eps", ""},  {"pages/missing.eps", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.asset);
    EXPECT_EQ(c.partner, run("GetHiRes", c.asset));
  }
  EXPECT_EQ(0u, takeError());
}

TEST_F(OpiConverter, OnlyOneMemberOfAHeliosPairIsCataloged) {
  write("photo.tif", tiff(false, "", 0));
  write("photo.tif.lay", tiff(false, "{1}/Server/photo.tif"));
  // The setting picks which member is taken: with 0 the high-resolution file goes in and the
  // layout file is refused with 2005, with 1 the roles swap and the refusal is 2006. The last row
  // expects 0 straight after an error, so a number left over would show.
  const struct {
    int layoutsOnly;
    const char* asset;
    unsigned error;  // 0 when cataloged
  } kCases[] = {
      {0, "photo.tif", 0},
      {0, "photo.tif.lay", 2005},
      {1, "photo.tif", 2006},
      {1, "photo.tif.lay", 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.asset) + " " + std::to_string(c.layoutsOnly));
    setInteger(kLayoutsOnly, c.layoutsOnly);
    CRecordingAssetInformation info(recordFields());
    EXPECT_EQ(c.error ? kcomFailure : kcomSuccess, catalog(c.asset, &info));
    EXPECT_EQ(c.error, takeError());
    // A refused file must leave the system field empty as well as return a failure.
    EXPECT_EQ(c.error ? "" : "HELIOS OPI", info.text(g_fidOPISystem));
  }
  // Without HELIOS awareness the high-resolution file is no OPI file and
  // the layout file is cataloged with its reference.
  setInteger(kHeliosAware, 0);
  setInteger(kLayoutsOnly, 0);
  CRecordingAssetInformation hiRes(recordFields());
  EXPECT_EQ(kcomSuccess, catalog("photo.tif", &hiRes));
  EXPECT_EQ(0u, hiRes.count());
  CRecordingAssetInformation layout(recordFields());
  EXPECT_EQ(kcomSuccess, catalog("photo.tif.lay", &layout));
  EXPECT_EQ("/Server/photo.tif", layout.text(g_fidOPIHiResPathname));
}

// A layout file of OPI system 4 whose high-resolution EPS holds Photoshop
// image resources with an IPTC record.
class OpiCompFile : public OpiConverter {
 protected:
  void SetUp() override {
    OpiConverter::SetUp();
    // The IPTC data is in the second resource, behind another of 16 zero bytes, so the reader has
    // to step over the first one by its size to reach it.
    const std::string resources =
        eps_builder::photoshopResource(1005, std::string(16, '\0')) + eps_builder::photoshopResource(1028, kIptc);
    hiRes = write("big.eps", eps_builder::kFirstLine + std::string("%%BoundingBox: 0 0 10 10\n%%EndComments\n") +
                                 eps_builder::photoshopBlock(u32(resources.size()), resources) + "0 0 moveto\n");
    // The layout file names the other by the path write returned, so the reference leads straight
    // to it.
    write("layout.eps", eps("%%CompFileName: " + hiRes + "\n"));
  }

  // The explicit length 5 is needed because the bytes contain a zero, at which a plain literal
  // would end. The last two of them, 00 05, give the length of hello. As a member initializer it
  // is ready before SetUp uses it.
  const std::string kIptc = std::string("\x1C\x02\x78\x00\x05", 5) + "hello";
  std::string hiRes;
};

TEST_F(OpiCompFile, TheHighResolutionIptcAndTheCategoryReachTheRecord) {
  CRecordingAssetInformation info(recordFields());
  ASSERT_EQ(kcomSuccess, catalog("layout.eps", &info));
  // An ASSERT, because the next line indexes the first element.
  ASSERT_EQ(1u, host.filtered.size());
  // The filter manager is handed four leading bytes and then the IPTC data unchanged. The length 4
  // keeps the zero at the end of the prefix.
  EXPECT_EQ(std::string("\x1C\x01\x3C\x00", 4) + kIptc, host.filtered[0]);
  // Only the first three bytes are compared, as the fourth byte of the data is a zero.
  EXPECT_EQ(kIptc.substr(0, 3), info.text(g_fidIPTCCategory).substr(0, 3));
  EXPECT_EQ("CompFile", info.text(g_fidOPISystem));
  EXPECT_EQ(hiRes, info.text(g_fidOPIHiResPathname));
  EXPECT_EQ(std::vector<std::string>{"OPI High Resolution"}, categories.names());
  // The record gets the category's number and not its name; the first category made in the list
  // has number 1.
  EXPECT_EQ(1, info.integer(g_fidCategories));

  // A second asset finds the category made for the first.
  CRecordingAssetInformation again(recordFields());
  ASSERT_EQ(kcomSuccess, catalog("layout.eps", &again));
  EXPECT_EQ(1u, categories.names().size());
  EXPECT_EQ(1, again.integer(g_fidCategories));
}

TEST_F(OpiCompFile, TheSettingsTurnMetadataAndCategoryOff) {
  setText(kCCCategory, "Hi-Res");
  setInteger(kCCAddCategory, 1);
  CRecordingAssetInformation named(recordFields());
  ASSERT_EQ(kcomSuccess, catalog("layout.eps", &named));
  EXPECT_EQ(std::vector<std::string>{"Hi-Res"}, categories.names());

  // Turning off the category leaves the metadata alone: the count of filtered blocks still rises
  // from 1 to 2.
  setInteger(kCCAddCategory, 0);
  CRecordingAssetInformation noCategory(recordFields());
  ASSERT_EQ(kcomSuccess, catalog("layout.eps", &noCategory));
  EXPECT_FALSE(noCategory.has(g_fidCategories));
  EXPECT_EQ(2u, host.filtered.size());

  setInteger(kCCAware, 0);
  CRecordingAssetInformation unaware(recordFields());
  ASSERT_EQ(kcomSuccess, catalog("layout.eps", &unaware));
  // Still 2 after the third read, so with kCCAware at 0 the high-resolution file's metadata is not
  // passed on. The OPI system is still recorded, as it comes from the layout file.
  EXPECT_EQ(2u, host.filtered.size());
  EXPECT_FALSE(unaware.has(g_fidIPTCCategory));
  EXPECT_EQ("CompFile", unaware.text(g_fidOPISystem));
}

TEST_F(OpiCompFile, AHighResolutionFileWithoutIptcIsNotFiltered) {
  // Overwrites the file SetUp wrote, so the reference still resolves but there is no IPTC data
  // behind it.
  write("big.eps", eps("%%Title: no resources\n"));
  CRecordingAssetInformation info(recordFields());
  // With the category field refused by the record, the module must not create a category in the
  // list either.
  info.refuse(g_fidCategories);
  ASSERT_EQ(kcomSuccess, catalog("layout.eps", &info));
  EXPECT_TRUE(host.filtered.empty());
  EXPECT_TRUE(categories.names().empty());
  EXPECT_EQ("CompFile", info.text(g_fidOPISystem));
}

TEST_F(OpiConverter, ProcessingChoosesByTheOptionsPack) {
  write("photo.tif");
  write("photo.tif.lay", tiff(false, "{1}/x"));
  CInterfacePtr<IAssetProcessor> processor;
  ASSERT_EQ(kcomSuccess, module->QueryInterface(IID_IAssetProcessor, reinterpret_cast<void**>(&processor)));
  auto process = [&](IPackSDK* pack) {
    CInterfacePtr<IAssetAccess> out;
    // Starts at 7 so that the expected 0 can come only from the call. The result is an existing
    // file, so nothing counts as created.
    int created = 7;
    const tResultCode result =
        processor->processAsset(access("photo.tif"), nullptr, pack, 0, nullptr, 0, &created, &out);
    if (result != kcomSuccess) return std::string("failed");
    EXPECT_EQ(0, created);
    return nameOf(out);
  };
  // The high-resolution file is the default, both without a pack and with a pack that lacks the
  // UHRs entry. Only an entry of 0 selects the layout file.
  EXPECT_EQ("photo.tif", process(nullptr));
  CInterfacePtr<IPack> pack;
  ASSERT_EQ(kcomSuccess, createRecPackInstance(&pack));
  CInterfacePtr<IPackSDK> sdk;
  ASSERT_EQ(kcomSuccess, pack->QueryInterface(IID_IPackSDK, reinterpret_cast<void**>(&sdk)));
  EXPECT_EQ("photo.tif", process(sdk));
  ASSERT_EQ(kcomSuccess, pack->putBool("UHRs"_4cc, 0));
  EXPECT_EQ("photo.tif.lay", process(sdk));
  ASSERT_EQ(kcomSuccess, pack->putBool("UHRs"_4cc, 1));
  EXPECT_EQ("photo.tif", process(sdk));
}

TEST_F(OpiConverter, FileReferencesResolveByHeliosNamesOnly) {
  folder.makeFolder("F");
  write("F/photo.tif");
  CInterfacePtr<IOPIAssetProcessor> opi;
  ASSERT_EQ(kcomSuccess, module->QueryInterface(IID_IOPIAssetProcessor, reinterpret_cast<void**>(&opi)));
  auto run = [&](const std::string& path, const char* command) {
    // The new object is held by the creator's own reference. Two interfaces are queried first,
    // each holding its own reference, and only then is the creator's released; releasing it
    // earlier could destroy the object before it is used.
    CUnixFileAssetRef* const made = new CUnixFileAssetRef(nullptr, nullptr);
    CInterfacePtr<IAssetRef> ref;
    CInterfacePtr<IUnixFileAssetRef> file;
    EXPECT_EQ(kcomSuccess, made->ExternalQueryInterface(IID_IAssetRef, reinterpret_cast<void**>(&ref)));
    EXPECT_EQ(kcomSuccess, made->ExternalQueryInterface(IID_IUnixFileAssetRef, reinterpret_cast<void**>(&file)));
    made->ExternalRelease();
    unsigned short* units = nullptr;
    EXPECT_TRUE(CXString(path.c_str()).getNewUString(&units));
    // The path is set through one interface and read by the module through the other, as both
    // belong to the same object.
    EXPECT_EQ(kcomSuccess, file->setPathname(units));
    uStringDispose(units);
    EXPECT_TRUE(CXString(command).getNewUString(&units));
    CInterfacePtr<IAssetAccess> out;
    const tResultCode result = opi->convertAsset(ref, units, 0, &out);
    uStringDispose(units);
    return result == kcomSuccess ? nameOf(out) : std::string();
  };
  // The layout file itself need not be there.
  EXPECT_EQ("photo.tif", run(folder.path("F/photo.tif.lay"), "GetHiRes"));
  // The layout file is not there yet, so there is nothing to return; the same request succeeds
  // once it is written below.
  EXPECT_EQ("", run(folder.path("F/photo.tif"), "GetLowRes"));
  write("F/photo.tif.lay");
  EXPECT_EQ("photo.tif.lay", run(folder.path("F/photo.tif"), "getlowres"));
  EXPECT_EQ("", run(folder.path("F/photo.tif"), "GetMain"));
  EXPECT_EQ(51012u, takeError());
  setInteger(kHeliosAware, 0);
  EXPECT_EQ("", run(folder.path("F/photo.tif.lay"), "GetHiRes"));
}

TEST_F(OpiConverter, SettingsTakeTheirDefaultsOnce) {
  write("alone.eps", eps("%%Title: nothing\n"));
  // Marks one setting as unreadable, to tell it apart from a setting that is merely absent and
  // gets its default.
  options.unreadable[COpiTestOptions::key(COpiTestOptions::setting(kLayoutsOnly))] = 1;
  CRecordingAssetInformation info(recordFields());
  ASSERT_EQ(kcomSuccess, catalog("alone.eps", &info));
  // Looks up with find, because operator[] would insert a 0 and hide the difference between a
  // missing setting and one set to 0. Missing gives -1.
  const auto integer = [&](unsigned char setting) {
    const auto found = options.integers.find(COpiTestOptions::key(COpiTestOptions::setting(setting)));
    return found == options.integers.end() ? -1 : found->second;
  };
  // One read of a file that is no OPI file is enough to fill in these defaults, including those
  // for the category and metadata, which that read has no use for.
  EXPECT_EQ(1, integer(kHeliosAware));
  EXPECT_EQ(1, integer(kCCAware));
  EXPECT_EQ(1, integer(kCCAddCategory));
  EXPECT_EQ(1, integer(0x0B));
  EXPECT_EQ(1, integer(0x0C));
  // A value that cannot be read is left as it is.
  EXPECT_EQ(-1, integer(kLayoutsOnly));
  EXPECT_EQ(".lay", options.texts[COpiTestOptions::key(COpiTestOptions::setting(kLayoutExtension))]);
  EXPECT_EQ("OPI High Resolution", options.texts[COpiTestOptions::key(COpiTestOptions::setting(kCCCategory))]);
}

// Later reads of files that are no OPI files read only the file test's
// settings: options set anew get every default again at their first read.
TEST_F(OpiConverter, OptionsSetAnewTakeTheirDefaultsAtTheirFirstRead) {
  write("alone.eps", eps("%%Title: nothing\n"));
  CRecordingAssetInformation first(recordFields());
  // This read makes the module fill the fixture's options, so the check below shows that the work
  // is repeated for a new options object and not done once per module.
  ASSERT_EQ(kcomSuccess, catalog("alone.eps", &first));
  COpiTestOptions other;
  ASSERT_EQ(kcomSuccess, module->initialize(static_cast<IAssetStoreMgr*>(&host), &other));
  for (int read = 0; read < 2; ++read) {
    CRecordingAssetInformation info(recordFields());
    ASSERT_EQ(kcomSuccess, catalog("alone.eps", &info));
  }
  EXPECT_EQ(1, other.integers[COpiTestOptions::key(COpiTestOptions::setting(kCCAware))]);
  EXPECT_EQ(0, other.integers[COpiTestOptions::key(COpiTestOptions::setting(kLayoutsOnly))]);
  EXPECT_EQ("OPI High Resolution", other.texts[COpiTestOptions::key(COpiTestOptions::setting(kCCCategory))]);
  // The module was given the address of a local object that ends with this test, while the module
  // lives on until TearDown. Handing back the fixture's options keeps it from holding a dangling
  // pointer.
  ASSERT_EQ(kcomSuccess, module->initialize(static_cast<IAssetStoreMgr*>(&host), &options));
}

}  // namespace
