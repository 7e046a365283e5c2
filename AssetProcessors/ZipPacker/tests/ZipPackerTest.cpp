// The packer created through the component registry from the built
// plug-in, packing files and folders that each test writes into a private
// folder, reached through the POSIX file store's accesses. Every archive it
// writes is checked with unzip -t, zipinfo -v and Python's zipfile. The
// host's asset-store manager (PackerHost.h) makes the model asset of a new
// archive and the companions' assets.

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AssetAccessStub.h"
#include "AppleDoubleBuilder.h"
#include "CActionManager.h"
#include "CAssetAccessCollections.h"
#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IAssetAccess.h"
#include "IAssetConvert.h"
#include "IAssetProcessor.h"
#include "IPack.h"
#include "IPackSDK.h"
#include "IParametersDialog.h"
#include "IPlugInModule.h"
#include "IProgress.h"
#include "IProgressSDK.h"
#include "InstalledLocales.h"
#include "PackerHost.h"
#include "SessionFakes.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "TestStreams.h"
#include "UnixFileAssetAccess.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uStringUtils.h"

namespace {

// Runs the built plug-in from end to end: the fixture registers and creates it, each test writes
// sources into one private folder and packs them into another, and outside tools read the archives
// back. Progress objects that cancel, streams that fail on reading and folders that run out of
// space drive the paths on which a run must undo its work. The helpers build on each other: pack
// makes the collection and parameter pack and calls the packer, while listing has the archive
// checked by several readers and gives one line per entry for comparison.
std::string textOf(unsigned short* units) {
  const std::string text = units ? CXString(units).getUTF8String() : std::string();
  uStringDispose(units);
  return text;
}

// What a shell command prints, and its exit status.
std::string run(const std::string& command, int* status = nullptr) {
  std::string output;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  // When the shell cannot be started *status stays as the caller set it, which is why listing
  // begins with -1 and not with 0.
  if (!pipe) return output;
  char buffer[4096];
  size_t got = 0;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  const int code = pclose(pipe);
  if (status) *status = code;
  return output;
}

size_t countOf(const std::string& text, const std::string& needle) {
  size_t count = 0;
  // The search resumes one character behind each hit, so overlapping hits count too: "aaa" holds
  // "aa" twice.
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
  return count;
}

std::string hexOf(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  // The bytes are taken as unsigned char because a negative char shifted right would index before
  // the table. 0xe8 gives digits 14 and 8, "e8".
  for (unsigned char c : bytes) hex += std::string{kDigits[c >> 4], kDigits[c & 15]};
  return hex;
}

// Makes one shell word of a path with blanks or non-ASCII letters. The path itself must hold no
// single quote, which would end the word early.
std::string quoted(const std::string& path) { return "'" + path + "'"; }

// Counts the steps and cancels after `cancelAfter` of them.
class CountingProgress : public CStackCounted<IProgressSDK> {
 public:
  CountingProgress() : CStackCounted(IID_IProgressSDK) {}
  tResultCode init(const unsigned short*, int, int) override { return kcomSuccess; }
  tResultCode setMaxValue(unsigned maximum) override {
    this->maximum = maximum;
    return kcomSuccess;
  }
  tResultCode setString(const unsigned short*) override { return kcomSuccess; }
  tResultCode setValue(unsigned value) override {
    this->value = value;
    return kcomSuccess;
  }
  // The packer's steps are summed in value, the same number that getCanceled compares with
  // cancelAfter, so a test chooses the step at which the cancel appears.
  tResultCode addValue(unsigned amount) override {
    value += amount;
    return kcomSuccess;
  }
  tResultCode getCanceled(int* canceled) override {
    *canceled = value >= cancelAfter;
    return kcomSuccess;
  }
  unsigned maximum = 0;
  unsigned value = 0;
  // The largest unsigned value, far above the steps of these tests, so a progress object cancels
  // nothing unless a test lowers it.
  unsigned cancelAfter = ~0u;
};

// A progress object that also answers the 64-bit interface, which takes the
// maximum.
class WideProgress : public CountingProgress, public IProgress {
 public:
  // IProgress is a second base with a pointer of its own, so it has to be answered here with a
  // cast; other interfaces go to the first base.
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (!(iid == IID_IProgress)) return CountingProgress::QueryInterface(iid, out);
    *out = static_cast<IProgress*>(this);
    AddRef();
    return kcomSuccess;
  }
  // Both bases share the one count of CountingProgress, whichever interface the reference was
  // taken through.
  u32 AddRef() override { return CountingProgress::AddRef(); }
  u32 Release() override { return CountingProgress::Release(); }
  tResultCode init(const CXString&, int, int) override { return kcomSuccess; }
  tResultCode setMaxValue(unsigned long long maximum) override {
    wideMaximum = maximum;
    return kcomSuccess;
  }
  tResultCode setString(const CXString&) override { return kcomSuccess; }
  tResultCode setValue(unsigned long long) override { return kcomSuccess; }
  // Steps sent through the 64-bit interface are dropped. A value that still reaches the total
  // therefore shows that the packer sends its steps through the 32-bit one.
  tResultCode addValue(unsigned long long) override { return kcomSuccess; }
  tResultCode getCanceled(int* canceled) override { return CountingProgress::getCanceled(canceled); }
  using CountingProgress::addValue;
  using CountingProgress::init;
  using CountingProgress::setMaxValue;
  using CountingProgress::setString;
  using CountingProgress::setValue;
  unsigned long long wideMaximum = 0;
};

// A stream whose reads fail once past `readable` bytes.
class FailingReadStream : public MemoryStream {
 public:
  // A read that would cross the limit fails whole and delivers nothing. With readable at 1048576,
  // a read of 65536 bytes from 983040 still succeeds and the next one fails.
  int32 read(void* buffer, u64 count) override {
    u64 position = 0;
    getPos(&position);
    if (position + count > readable) return int32(kcomFailure);
    return MemoryStream::read(buffer, count);
  }
  u64 readable = 0;
};

// A file whose data stream fails after its first megabyte.
class FailingAsset final : public CStackCounted<CAssetAccessStub> {
 public:
  // Three megabytes of data with reads good for the first one, so the failure comes in the middle
  // of an entry and not when the stream is opened.
  FailingAsset() : CStackCounted(IID_IAssetAccess) {
    stream.bytes.assign(3 << 20, 'x');
    stream.readable = 1 << 20;
  }
  int hasDataStream() override { return 0; }
  tResultCode getNameInContainer(unsigned short** out) override {
    return CXString("late.bin").getNewUString(out) ? kcomSuccess : kcomFailure;
  }
  tResultCode getDataStream(int mode, IDataStream** out) override {
    if (mode != 0) return kcomFailure;
    // The one stream is shared by every opening, so it is rewound to let each reader begin at byte
    // 0.
    stream.setPos(0);
    *out = &stream;
    return kcomSuccess;
  }
  FailingReadStream stream;
};

// A stream that writes through to the stream it holds until `budget`
// bytes in all have been written, and then fails part way through the
// write that passes it, as a full disk does.
class ShortWriteStream final : public CTestCounted<IDataStream> {
 public:
  ShortWriteStream(IDataStream* inner, u64* budget) : CTestCounted(IID_IDataStream), m_inner(inner), m_budget(budget) {}
  int32 getSize(u64* size) override { return m_inner->getSize(size); }
  int32 setSize(u64 size) override { return m_inner->setSize(size); }
  int32 getPos(u64* position) override { return m_inner->getPos(position); }
  int32 setPos(u64 position) override { return m_inner->setPos(position); }
  int32 movePos(int64 distance) override { return m_inner->movePos(distance); }
  int32 read(void* buffer, u64 count) override { return m_inner->read(buffer, count); }
  int32 write(const void* buffer, u64 count) override {
    // Writes the part that still fits before failing, so a torn write really reaches the file.
    // With 20 bytes of budget left, a write of 50 puts down 20, leaves 0 and fails; later writes
    // skip the inner stream and fail at once.
    const u64 allowed = std::min(count, *m_budget);
    if (allowed && m_inner->write(buffer, allowed) != kcomSuccess) return int32(kcomFailure);
    *m_budget -= allowed;
    return allowed == count ? kcomSuccess : int32(kcomFailure);
  }
  int32 flush() override { return m_inner->flush(); }

 private:
  void released(u32 count) override {
    if (!count) delete this;
  }
  CInterfacePtr<IDataStream> m_inner;
  // Points to a counter that the test owns and that streams of one folder share. It has to outlive
  // them.
  u64* m_budget;
};

// A folder of the POSIX file store, or a file in it, whose streams for
// writing share one budget of bytes (ShortWriteStream); the assets it
// finds and makes are wrapped the same way.
class ShortOfSpace final : public CTestCounted<CAssetAccessStub> {
 public:
  ShortOfSpace(IAssetAccess* inner, u64* budget) : CTestCounted(IID_IAssetAccess), m_inner(inner), m_budget(budget) {}
  // A request for IAssetAccess4 is answered by the inner asset itself, so calls made through that
  // interface bypass this wrapper.
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid == IID_IAssetAccess4) return m_inner->QueryInterface(iid, out);
    return CTestCounted::QueryInterface(iid, out);
  }
  int hasDataStream() override { return m_inner->hasDataStream(); }
  tResultCode getNameInContainer(unsigned short** out) override { return m_inner->getNameInContainer(out); }
  tResultCode getFileNameExtension(unsigned short** out) override { return m_inner->getFileNameExtension(out); }
  tResultCode deleteAsset() override { return m_inner->deleteAsset(); }
  tResultCode getDataStream(int mode, IDataStream** out) override {
    CInterfacePtr<IDataStream> stream;
    const tResultCode result = m_inner->getDataStream(mode, &stream);
    // Success without a stream is turned into a failure, so a caller that sees success can use
    // *out. A nonzero mode then gets the budgeted stream, while a reading stream is handed on as
    // it is.
    if (result != kcomSuccess || !stream) return result == kcomSuccess ? kcomFailure : result;
    *out = mode ? new ShortWriteStream(stream, m_budget) : stream.detach();
    return kcomSuccess;
  }
  tResultCode findRelatedAssetByName(_GUID relation, unsigned short* name, IAssetAccess* near,
                                     IAssetAccess** out) override {
    // The inner call fills m_made while the arguments are evaluated, before wrapped runs and takes
    // it out again.
    return wrapped(m_inner->findRelatedAssetByName(relation, name, near, &m_made), out);
  }
  tResultCode createRelatedAsset(_GUID relation, int interactive, IAssetAccess* model, IAssetAccess** out) override {
    return wrapped(m_inner->createRelatedAsset(relation, interactive, model, &m_made), out);
  }

 private:
  tResultCode wrapped(tResultCode result, IAssetAccess** out) {
    CInterfacePtr<IAssetAccess> made;
    // Empties m_made on success and failure alike, so the next lookup starts with an empty slot
    // and no asset is held longer than needed.
    std::swap(made, m_made);
    if (result != kcomSuccess || !made) return result == kcomSuccess ? kcomFailure : result;
    *out = new ShortOfSpace(made, m_budget);
    return kcomSuccess;
  }
  void released(u32 count) override {
    if (!count) delete this;
  }
  CInterfacePtr<IAssetAccess> m_inner;
  CInterfacePtr<IAssetAccess> m_made;
  u64* m_budget;
};

class ZipPacking : public InstalledLocales {
 protected:
  // The order matters: strings first, then registering the module, without which the class cannot
  // be created, then initialize with the host, and last the packaging interface. A failed step
  // ends the test here. Errors recorded on the way are cleared so that takeError speaks of the
  // test alone.
  void SetUp() override {
    InstalledLocales::SetUp();
    xStringInit();
    const osFileSpec plugIn(ZIP_PACKER_MODULE);
    ASSERT_EQ(1, comregRegisterModule(&plugIn));
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_ZipPacker, IID_IPlugInModule,
                                                              reinterpret_cast<void**>(&module)));
    ASSERT_EQ(kcomSuccess, module->initialize(&shelf, nullptr));
    ASSERT_EQ(kcomSuccess, module->QueryInterface(IID_IAssetPackaging, reinterpret_cast<void**>(&packer)));
    uerResetError();
  }
  void TearDown() override {
    // Both interfaces are let go before xStringExit, because releasing them can still run plug-in
    // code that uses strings.
    packer = nullptr;
    module = nullptr;
    xStringExit();
    InstalledLocales::TearDown();
  }

  CInterfacePtr<IAssetAccess> access(const std::string& name) {
    CInterfacePtr<IAssetAccess> made;
    // A failure is reported with the file's name but does not stop the helper, which then returns
    // an empty pointer.
    EXPECT_EQ(kcomSuccess, createAssetAccessFromPathname(nullptr, sources.path(name).c_str(), nullptr, &made))
        << name;
    return made;
  }
  CInterfacePtr<IAssetAccess> destination() {
    CInterfacePtr<IAssetAccess> made;
    EXPECT_EQ(kcomSuccess, createAssetAccessFromPathname(nullptr, target.path().c_str(), nullptr, &made));
    return made;
  }
  // The pack is filled through IPack and handed over as IPackSDK, two interfaces of one object.
  // The text goes under 'Parm', the key the packer reads.
  static CInterfacePtr<IPackSDK> parameters(const std::string& text) {
    CInterfacePtr<IPack> pack;
    CInterfacePtr<IPackSDK> out;
    EXPECT_EQ(kcomSuccess, createRecPackInstance(&pack));
    EXPECT_EQ(kcomSuccess, pack->putString("Parm"_4cc, CXString(text.c_str())));
    EXPECT_EQ(kcomSuccess, pack->QueryInterface(IID_IPackSDK, reinterpret_cast<void**>(&out)));
    return out;
  }

  // Packs the named sources (or `extra` assets) and answers the result; the
  // archive's name goes to `archiveName`.
  tResultCode pack(const std::vector<IAssetAccess*>& assets, const std::string& text,
                   IProgressSDK* progress = nullptr, int* cancelled = nullptr, std::string* archiveName = nullptr) {
    CInterfacePtr<IAssetAccessCollection2> set;
    EXPECT_TRUE(CAssetCollection2::newObject(&set));
    for (IAssetAccess* asset : assets) EXPECT_EQ(kcomSuccess, set->append(asset));
    CInterfacePtr<IAssetAccess> archive;
    const tResultCode result =
        packer->packageAssets(set, parameters(text), destination(), 0, progress, cancelled, &archive);
    // The name is written when an archive was handed out and otherwise left alone, so a caller can
    // preset a word and see that no archive came back.
    if (archiveName && archive) {
      unsigned short* name = nullptr;
      archive->getNameInContainer(&name);
      *archiveName = textOf(name);
    }
    return result;
  }

  // Checks the archive with unzip -t and answers, per entry, its name,
  // method, flags, CRC and bytes as Python's zipfile reads them.
  std::string listing(const std::string& name) {
    const std::string path = target.path(name);
    int status = -1;
    const std::string tested = run("unzip -t " + quoted(path), &status);
    EXPECT_EQ(0, status) << tested;
    int error = 0;
    // ZIP_CHECKCONS has libzip compare the central directory with the local headers, which the
    // other readers may tolerate. zip_discard closes the archive without writing to it.
    zip_t* const opened = zip_open(path.c_str(), ZIP_CHECKCONS | ZIP_RDONLY, &error);
    EXPECT_TRUE(opened) << "libzip error " << error;
    if (opened) zip_discard(opened);
    const std::string verbose = run("zipinfo -v " + quoted(path), &status);
    EXPECT_EQ(0, status) << verbose;
    // Made on Unix by version 2.0, as regular files that can be read when
    // unpacked.
    const size_t entries = countOf(verbose, "Central directory entry #");
    // Each phrase must occur as often as there are entries, so a single entry with another system,
    // version or mode fails the check.
    EXPECT_EQ(entries, countOf(verbose, "operating system of origin:      Unix\n")) << verbose;
    EXPECT_EQ(entries, countOf(verbose, "version of encoding software:                   2.0\n")) << verbose;
    EXPECT_EQ(entries, countOf(verbose, "Unix file attributes (100644 octal):            -rw-r--r--")) << verbose;
    // Prints name, method, flags, version with system, size and extra length. In "a b
    // ä.txt|8|800|314|5000|0" the 8 is deflate, 0x800 marks a UTF-8 name, and 0x314 joins system 3
    // (Unix) in the high byte with version 20 (2.0) in the low one. A failed assertion puts its
    // traceback in the output, so the comparison fails as well.
    const std::string script = scratch.writeFile("listing.py",
        "import sys, zipfile, zlib\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "assert z.testzip() is None\n"
        "for i in z.infolist():\n"
        "  data = z.read(i)\n"
        "  assert zlib.crc32(data) == i.CRC\n"
        "  print('%s|%d|%x|%x|%d|%d' % (i.filename, i.compress_type, i.flag_bits, i.create_version | "
        "(i.create_system << 8), i.file_size, len(i.extra)))\n");
    return run("python3 " + quoted(script) + " " + quoted(path));
  }
  std::string extraOf(const std::string& name, const std::string& entry) {
    const std::string script = scratch.writeFile("extra.py",
                                                 "import sys, zipfile\n"
                                                 "z = zipfile.ZipFile(sys.argv[1])\n"
                                                 "sys.stdout.write(z.getinfo(sys.argv[2]).extra.hex())\n");
    // The script writes no newline, so the result can be compared directly with a string of hex
    // digits.
    return run("python3 " + quoted(script) + " " + quoted(target.path(name)) + " " + quoted(entry));
  }
  std::string bytesOf(const std::string& name, const std::string& entry) {
    return run("unzip -p " + quoted(target.path(name)) + " " + quoted(entry));
  }

  // Declared first and so destroyed last: the module was given this host in initialize, and the
  // host must still be there when the module goes.
  PackerHost shelf;
  TestFolder sources;
  TestFolder target;
  TestFolder scratch;
  CInterfacePtr<IPlugInModule> module;
  CInterfacePtr<IAssetPackaging> packer;
};

TEST_F(ZipPacking, OneFileACollectionAndAFolderTree) {
  sources.writeFile("a b ä.txt", std::string(5000, 'a'));
  sources.writeFile("empty", "");
  sources.writeFile("three", "3");
  ASSERT_EQ(0, system(("mkdir -p " + quoted(sources.path("tree/nested/deeper")) + " " +
                       quoted(sources.path("tree/void")))
                          .c_str()));
  sources.writeFile("tree/top.txt", "top");
  sources.writeFile("tree/nested/deeper/leaf.txt", std::string(70000, 'l'));
  // A real archive as a source, to see how data that are compressed already are treated.
  ASSERT_EQ(0, system(("cd " + quoted(sources.path()) + " && zip -q inner.zip three").c_str()));

  ASSERT_EQ(kcomSuccess, pack({access("a b ä.txt")}, "ZipFile=\"one.zip\"")) << takeError();
  EXPECT_EQ("a b ä.txt|8|800|314|5000|0\n", listing("one.zip"));
  EXPECT_EQ(std::string(5000, 'a'), bytesOf("one.zip", "a b ä.txt"));

  ASSERT_EQ(kcomSuccess, pack({access("empty"), access("inner.zip"), access("three")}, "ZipFile=set"));
  // The empty file and the inner archive are stored with method 0, while "three" is deflated
  // although it holds one byte. Entries keep the order of the collection.
  EXPECT_EQ("empty|0|800|314|0|0\ninner.zip|0|800|314|" + std::to_string(std::filesystem::file_size(
                                                               sources.path("inner.zip"))) +
                "|0\nthree|8|800|314|1|0\n",
            listing("set.zip"));

  ASSERT_EQ(kcomSuccess, pack({access("tree")}, "ZipFile=tree"));
  const std::string tree = listing("tree.zip");
  // Lines are searched for and not compared as one text, because the order in which a folder lists
  // its files is not fixed.
  EXPECT_NE(std::string::npos, tree.find("tree/top.txt|8|800|314|3|0\n")) << tree;
  EXPECT_NE(std::string::npos, tree.find("tree/nested/deeper/leaf.txt|8|800|314|70000|0\n")) << tree;
  // Folders have no entries of their own: the empty one leaves no trace, and the count of two
  // lines below rules out any further entry.
  EXPECT_EQ(std::string::npos, tree.find("void")) << tree;
  EXPECT_EQ(2, std::count(tree.begin(), tree.end(), '\n')) << tree;
  const std::string verbose = run("zipinfo -v " + quoted(target.path("tree.zip")));
  EXPECT_NE(std::string::npos, verbose.find("Unix")) << verbose;
}

TEST_F(ZipPacking, RateZeroStoresEveryEntryUnderTheQuotedName) {
  sources.writeFile("text", std::string(10000, 't'));
  std::string name;
  ASSERT_EQ(kcomSuccess, pack({access("text")}, "ZipFile=\"My Files.ZIP\" CompressionRate=0", nullptr, nullptr,
                              &name));
  // The name comes from the archive handed back, with ".ZIP" already replaced by ".zip".
  EXPECT_EQ("My Files.zip", name);
  EXPECT_EQ("text|0|800|314|10000|0\n", listing("My Files.zip"));
}

TEST_F(ZipPacking, TheDefaultsNameTheArchiveFromTheResources) {
  sources.writeFile("text", "t");
  CInterfacePtr<IAssetAccessCollection2> set;
  ASSERT_TRUE(CAssetCollection2::newObject(&set));
  ASSERT_EQ(kcomSuccess, set->append(access("text")));
  CInterfacePtr<IAssetAccess> archive;
  // Without a parameter pack the defaults apply, and the name is the one in the plug-in's own
  // resources, "Archive.zip".
  ASSERT_EQ(kcomSuccess, packer->packageAssets(set, nullptr, destination(), 0, nullptr, nullptr, &archive));
  EXPECT_EQ("text|8|800|314|1|0\n", listing("Archive.zip"));
}

TEST_F(ZipPacking, AnExistingArchiveGetsTheNewEntriesBehindTheOldOnes) {
  sources.writeFile("old", "old bytes");
  sources.writeFile("new", "new bytes");
  ASSERT_EQ(kcomSuccess, pack({access("old")}, "ZipFile=pack.zip"));
  ASSERT_EQ(kcomSuccess, pack({access("new")}, "ZipFile=pack.zip"));
  EXPECT_EQ("old|8|800|314|9|0\nnew|8|800|314|9|0\n", listing("pack.zip"));
  EXPECT_EQ("new bytes", bytesOf("pack.zip", "new"));
  const std::string verbose = run("zipinfo -v " + quoted(target.path("pack.zip")));
  EXPECT_NE(std::string::npos, verbose.find("central directory")) << verbose;
  // A file with a number in its name would mean that the packer had avoided the existing archive
  // instead of extending it.
  EXPECT_FALSE(std::filesystem::exists(target.path("pack1.zip")));
}

TEST_F(ZipPacking, AFileOfTheNameThatIsNoArchiveIsLeftAndAnEmptyOneIsFilled) {
  sources.writeFile("data", "data");
  target.writeFile("pack.zip", "not an archive");
  ASSERT_EQ(kcomSuccess, pack({access("data")}, "ZipFile=pack.zip"));
  std::ifstream kept(target.path("pack.zip"));
  EXPECT_EQ("not an archive", std::string(std::istreambuf_iterator<char>(kept), {}));
  // A file that is no archive is neither overwritten nor extended; the new archive takes the next
  // free name, pack1.zip.
  EXPECT_EQ("data|8|800|314|4|0\n", listing("pack1.zip"));

  target.writeFile("empty.zip", "");
  ASSERT_EQ(kcomSuccess, pack({access("data")}, "ZipFile=empty.zip"));
  EXPECT_EQ("data|8|800|314|4|0\n", listing("empty.zip"));
  // An empty file counts as a place to write to, so no numbered name is made.
  EXPECT_FALSE(std::filesystem::exists(target.path("empty1.zip")));
}

TEST_F(ZipPacking, AFailureUndoesWhatTheRunDid) {
  sources.writeFile("good", "good");
  // Stands behind "good" in the collection, so the run has an entry to undo by the time the
  // reading fails.
  FailingAsset failing;
  // A new archive is deleted.
  EXPECT_EQ(kcomFailure, pack({access("good"), &failing}, "ZipFile=new.zip"));
  EXPECT_EQ(13u, takeError());
  EXPECT_FALSE(std::filesystem::exists(target.path("new.zip")));
  // An existing one stays byte for byte.
  ASSERT_EQ(kcomSuccess, pack({access("good")}, "ZipFile=old.zip"));
  // The whole file is kept as text, since a listing could look the same after bytes had changed.
  const std::string before = run("cat " + quoted(target.path("old.zip")));
  EXPECT_EQ(kcomFailure, pack({access("good"), &failing}, "ZipFile=old.zip"));
  EXPECT_EQ(13u, takeError());
  EXPECT_EQ(before, run("cat " + quoted(target.path("old.zip"))));
  // A reused empty file is cut back to nothing.
  target.writeFile("empty.zip", "");
  EXPECT_EQ(kcomFailure, pack({access("good"), &failing}, "ZipFile=empty.zip"));
  EXPECT_EQ(0u, std::filesystem::file_size(target.path("empty.zip")));
  EXPECT_FALSE(std::filesystem::exists(target.path("empty1.zip")));
}

// The extended archive is written whole beside the existing one before it
// takes its place: a write that fails part way leaves the existing archive
// as it was, and the file begun beside it is removed.
TEST_F(ZipPacking, AWriteThatFailsPartWayLeavesTheExistingArchiveWhole) {
  sources.writeFile("old", std::string(3000, 'o'));
  sources.writeFile("new", "new bytes");
  ASSERT_EQ(kcomSuccess, pack({access("old")}, "ZipFile=pack.zip"));
  const std::string before = run("cat " + quoted(target.path("pack.zip")));
  // The budget is taken by value, so each call starts with its full amount. The parameter lives
  // until the lambda returns, longer than the folder and the streams that point to it.
  const auto packThroughAFullDisk = [&](u64 budget) {
    CInterfacePtr<IAssetAccessCollection2> set;
    EXPECT_TRUE(CAssetCollection2::newObject(&set));
    EXPECT_EQ(kcomSuccess, set->append(access("new")));
    ShortOfSpace* const wrapped = new ShortOfSpace(destination(), &budget);
    const CInterfacePtr<IAssetAccess> folder(wrapped);
    // Gives up the reference the object was created with, once the folder pointer holds its own;
    // otherwise the wrapper would never be deleted.
    wrapped->Release();
    CInterfacePtr<IAssetAccess> archive;
    return packer->packageAssets(set, parameters("ZipFile=pack.zip"), folder, 0, nullptr, nullptr, &archive);
  };
  // The extended archive contains the old entry as well, so half the old archive's size cannot be
  // enough and the write breaks off part way.
  EXPECT_EQ(kcomFailure, packThroughAFullDisk(before.size() / 2));
  EXPECT_EQ(13u, takeError());
  EXPECT_EQ(before, run("cat " + quoted(target.path("pack.zip"))));
  // One file in the folder is pack.zip itself, so the copy begun beside it is gone. The same count
  // after the successful run shows that the copy does not stay behind there either.
  EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(target.path()), {}));
  // With room enough the new archive takes the old one's name.
  ASSERT_EQ(kcomSuccess, packThroughAFullDisk(1 << 20)) << takeError();
  EXPECT_EQ("old|8|800|314|3000|0\nnew|8|800|314|9|0\n", listing("pack.zip"));
  EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(target.path()), {}));
}

TEST_F(ZipPacking, ProgressReachesTheSumOfTheBlocksAndCancelLeavesNoArchive) {
  sources.writeFile("big", std::string(3 * 65536 + 5, 'b'));
  sources.writeFile("small", "s");
  ASSERT_EQ(0, system(("mkdir -p " + quoted(sources.path("folder"))).c_str()));
  sources.writeFile("folder/inside", std::string(65536, 'i'));
  CountingProgress progress;
  int cancelled = -1;
  ASSERT_EQ(kcomSuccess, pack({access("big"), access("small"), access("folder")}, "ZipFile=p", &progress, &cancelled));
  EXPECT_EQ(0, cancelled);
  // Four steps for "big", which is three blocks of 65536 bytes and one of 5, one for "small", and
  // two for the folder with its file of exactly 65536 bytes.
  EXPECT_EQ(4u + 1u + 2u, progress.maximum);
  EXPECT_EQ(progress.maximum, progress.value);
  WideProgress wide;
  ASSERT_EQ(kcomSuccess, pack({access("big"), access("small")}, "ZipFile=w", &wide, &cancelled));
  // The maximum goes to the 64-bit interface when there is one, and the 32-bit maximum stays 0;
  // the five steps still arrive through the 32-bit one.
  EXPECT_EQ(5u, wide.wideMaximum);
  EXPECT_EQ(0u, wide.maximum);
  EXPECT_EQ(5u, wide.value);

  CountingProgress cancelling;
  // Two of the four steps of "big", so the cancel falls inside the entry's data.
  cancelling.cancelAfter = 2;
  std::string name = "none";
  ASSERT_EQ(kcomSuccess, pack({access("big")}, "ZipFile=c", &cancelling, &cancelled, &name));
  EXPECT_EQ(1, cancelled);
  // A cancelled run answers success, so the flag and the missing archive are what tell it from a
  // finished one; the preset word shows that none was handed out.
  EXPECT_EQ("none", name);
  EXPECT_FALSE(std::filesystem::exists(target.path("c.zip")));

  // An existing archive stays byte for byte, a reused empty file empty.
  ASSERT_EQ(kcomSuccess, pack({access("small")}, "ZipFile=kept"));
  const std::string before = run("cat " + quoted(target.path("kept.zip")));
  target.writeFile("empty.zip", "");
  for (const char* name : {"kept", "empty"}) {
    SCOPED_TRACE(name);
    CountingProgress again;
    again.cancelAfter = 1;
    // Set back to 0 because the cancelled run before left it at 1, which would hide a run that
    // never sets it.
    cancelled = 0;
    ASSERT_EQ(kcomSuccess, pack({access("big")}, std::string("ZipFile=") + name, &again, &cancelled));
    EXPECT_EQ(1, cancelled);
  }
  EXPECT_EQ(before, run("cat " + quoted(target.path("kept.zip"))));
  EXPECT_EQ(0u, std::filesystem::file_size(target.path("empty.zip")));
}

TEST_F(ZipPacking, NamesInAChosenEncodingHaveNoUTF8Flag) {
  sources.writeFile("čaj.txt", "tea");
  ASSERT_EQ(kcomSuccess, pack({access("čaj.txt")}, "ZipFile=latin2 Encoding=WinLatin2"));
  // Python reads a name without the UTF-8 flag as cp437, so encoding it back to cp437 gives the
  // bytes as they stand in the archive.
  const std::string script = scratch.writeFile("names.py",
                                               "import sys, zipfile\n"
                                               "i = zipfile.ZipFile(sys.argv[1]).infolist()[0]\n"
                                               "sys.stdout.write('%x %s' % (i.flag_bits, "
                                               "i.filename.encode('cp437').hex()))\n");
  // In WinLatin2 the letter č is the single byte 0xe8. The literal is split because the "a" behind
  // it would otherwise be read as a further hex digit of the escape.
  EXPECT_EQ("0 " + hexOf("\xe8" "aj.txt"), run("python3 " + quoted(script) + " " + quoted(target.path("latin2.zip"))));
}

TEST_F(ZipPacking, ParametersOutOfRangeFailTheRun) {
  sources.writeFile("text", "t");
  EXPECT_EQ(kcomFailure, pack({access("text")}, "ZipFile=bad CompressionRate=10"));
  // The rate is refused before an archive is made, so there is no file to remove.
  EXPECT_FALSE(std::filesystem::exists(target.path("bad.zip")));
}

TEST_F(ZipPacking, DestinationInfoAndTheOtherAnswers) {
  CInterfacePtr<IAssetConvert4> convert;
  ASSERT_EQ(kcomSuccess, module->QueryInterface(IID_IAssetConvert4, reinterpret_cast<void**>(&convert)));
  unsigned short* texts[4] = {};
  unsigned short* asset = nullptr;
  unsigned short* params = nullptr;
  ASSERT_TRUE(CXString("photo.zip").getNewUString(&asset));
  ASSERT_TRUE(CXString("CompressionRate=2").getNewUString(&params));
  ASSERT_EQ(kcomSuccess, convert->getDestinationInfoByName(asset, params, &texts[0], &texts[1], &texts[2], &texts[3]));
  // The asset's own name, photo.zip, plays no part: without a ZipFile item the archive is named
  // from the resources.
  EXPECT_EQ("Archive.zip", textOf(texts[0]));
  EXPECT_EQ("zip", textOf(texts[1]));
  EXPECT_EQ("ZIP ", textOf(texts[2]));
  EXPECT_EQ("SITx", textOf(texts[3]));
  uStringDispose(params);
  ASSERT_TRUE(CXString("CompressionRate=11").getNewUString(&params));
  // The same call with rate 11, beyond the limit of 9, fails as a packing run would; the error it
  // records is cleared below.
  EXPECT_EQ(kcomFailure, convert->getDestinationInfoByName(asset, params, &texts[0], &texts[1], &texts[2], &texts[3]));
  uStringDispose(params);
  uStringDispose(asset);
  uerResetError();

  CInterfacePtr<IParametersDialog> dialog;
  ASSERT_EQ(kcomSuccess, module->QueryInterface(IID_IParametersDialog, reinterpret_cast<void**>(&dialog)));
  EXPECT_EQ(kcomFailure, dialog->showParametersDialog(nullptr, nullptr));
  CInterfacePtr<IAssetProcessor> processor;
  ASSERT_EQ(kcomSuccess, module->QueryInterface(IID_IAssetProcessor, reinterpret_cast<void**>(&processor)));
  int needs = 0;
  EXPECT_EQ(kcomSuccess, processor->needsAssetAccess(&needs));
  EXPECT_EQ(1, needs);
  sources.writeFile("one", "1");
  CInterfacePtr<IAssetAccess> archive;
  int created = 0;
  // Information and parameters may both be null; the asset is then packed with the defaults under
  // the default name.
  ASSERT_EQ(kcomSuccess, processor->processAsset(access("one"), nullptr, nullptr, 0, destination(), 0, &created,
                                                 &archive));
  EXPECT_EQ(1, created);
  EXPECT_EQ("one|8|800|314|1|0\n", listing("Archive.zip"));
  unsigned short* name = nullptr;
  EXPECT_EQ(kcomSuccess, module->getUIName(1, &name));
  EXPECT_FALSE(textOf(name).empty());
}

TEST_F(ZipPacking, AParameterItemThatIsNoTextFailsTheRunWithNoArchive) {
  sources.writeFile("one", "1");
  CInterfacePtr<IPack> pack;
  ASSERT_EQ(kcomSuccess, createRecPackInstance(&pack));
  // The item is there under the right key but holds a number, which differs from a missing item:
  // it must fail and not fall back to the defaults.
  ASSERT_EQ(kcomSuccess, pack->putDouble("Parm"_4cc, 1.5));
  CInterfacePtr<IPackSDK> unreadable;
  ASSERT_EQ(kcomSuccess, pack->QueryInterface(IID_IPackSDK, reinterpret_cast<void**>(&unreadable)));
  CInterfacePtr<IAssetProcessor> processor;
  ASSERT_EQ(kcomSuccess, module->QueryInterface(IID_IAssetProcessor, reinterpret_cast<void**>(&processor)));
  for (int quiet : {0, 1}) {
    CInterfacePtr<IAssetAccess> archive;
    int created = 0;
    uerResetError();
    EXPECT_EQ(kcomFailure,
              processor->processAsset(access("one"), nullptr, unreadable, 0, destination(), quiet, &created, &archive));
    // Quiet suppresses the recorded error and not the failure: the result is kcomFailure both
    // times, with 51012 recorded when quiet is 0.
    EXPECT_EQ(quiet ? 0u : 51012u, takeError()) << quiet;
    EXPECT_FALSE(archive);
  }
  CInterfacePtr<IAssetAccessCollection2> set;
  ASSERT_TRUE(CAssetCollection2::newObject(&set));
  ASSERT_EQ(kcomSuccess, set->append(access("one")));
  CInterfacePtr<IAssetAccess> archive;
  EXPECT_EQ(kcomFailure, packer->packageAssets(set, unreadable, destination(), 0, nullptr, nullptr, &archive));
  // Looks at the whole folder, so an archive under the default name from any of the three runs
  // would be noticed.
  EXPECT_TRUE(std::filesystem::is_empty(target.path()));
}

TEST_F(ZipPacking, MacBinaryEntriesByteByByte) {
  // One byte more than a block of 128, which calls for the longest padding: 128 for the header,
  // 129 of data and 127 zeros make 384.
  const std::string data(129, 'd');
  sources.writeFile("plain.txt", data);
  // Each compression rate with the method expected in the entry: rate 0 stores, rate 6 deflates.
  const std::pair<const char*, const char*> rates[] = {{"0", "0"}, {"6", "8"}};
  for (const auto& [rate, method] : rates) {
    SCOPED_TRACE(rate);
    const std::string archive = std::string("mb") + rate + ".zip";
    ASSERT_EQ(kcomSuccess, pack({access("plain.txt")}, "ZipFile=" + archive + " MacBinary=TRUE CompressionRate=" + rate));
    EXPECT_EQ(std::string("plain.txt.bin|") + method + "|800|314|384|26\n", listing(archive));
    // The 26 bytes of the extra field, numbers low byte first: ID 0x2605, length 0x0016 for the 22
    // bytes that follow, "ZPIT", the name's length 9, the 9 bytes of the name, then type BINA and
    // creator SITx.
    EXPECT_EQ("0526" "1600" + hexOf("ZPIT") + "09" + hexOf("plain.txt") + hexOf("BINASITx"),
              extraOf(archive, "plain.txt.bin"));
    const std::string stream = bytesOf(archive, "plain.txt.bin");
    ASSERT_EQ(384u, stream.size());
    EXPECT_EQ(0, stream[0]);
    EXPECT_EQ(9, stream[1]);
    EXPECT_EQ("plain.txt", stream.substr(2, 9));
    EXPECT_EQ(std::string(31 - 9, '\0'), stream.substr(11, 22));
    // The header's numbers are big-endian: the data length at 83, the resource length at 87, which
    // is 0 for a file without a fork, and at 95 a date that has to be set.
    EXPECT_EQ(be32(129), stream.substr(83, 4));
    EXPECT_EQ(be32(0), stream.substr(87, 4));
    EXPECT_NE(be32(0), stream.substr(95, 4));
    EXPECT_EQ(data, stream.substr(128, 129));
    // The data end at 128 + 129 = 257, and the rest of the last block must be zeros.
    EXPECT_EQ(std::string(127, '\0'), stream.substr(257));
    const std::string verbose = run("zipinfo -v " + quoted(target.path(archive)));
    EXPECT_NE(std::string::npos, verbose.find("A subfield with ID 0x2605 (")) << verbose;
    EXPECT_NE(std::string::npos, verbose.find("type code `BINA' and creator code `SITx'")) << verbose;
  }
  // Without resource support nothing is wrapped.
  ASSERT_EQ(kcomSuccess, pack({access("plain.txt")}, "ZipFile=off MacBinary=TRUE MacResourceSupport=FALSE"));
  // MacBinary alone would turn resource support on; the explicit FALSE wins, so the entry keeps
  // its plain name, its 129 bytes and no extra field.
  EXPECT_EQ("plain.txt|8|800|314|129|0\n", listing("off.zip"));
}

TEST_F(ZipPacking, MacOSXCompanionsCarryResourceForkAndFinderInformation) {
  sources.makeFolder("shots");
  sources.makeFolder("shots/.AppleDouble");
  sources.writeFile("shots/photo.tif", "tiff bytes");
  sources.writeFile("shots/plain.txt", "no fork");
  const std::string fork = "resource fork bytes";
  // The file store finds the fork and Finder information of photo.tif in the file of the same name
  // under .AppleDouble; plain.txt has none there.
  sources.writeFile("shots/.AppleDouble/photo.tif",
                    appleDoubleBytes({{kAppleEntryResourceFork, fork},
                                      {kAppleEntryFinderInfo, finderInfoBytes("TIFF", "8BIM", 0x0100) +
                                                                  std::string(16, '\0')}}));
  ASSERT_EQ(kcomSuccess, pack({access("shots")}, "ZipFile=mac MacOSXCompatible=TRUE Encoding=WinLatin2"));
  const std::string entries = listing("mac.zip");
  // The flags stay 800 although WinLatin2 was asked for, since this format always writes its names
  // in UTF-8.
  EXPECT_NE(std::string::npos, entries.find("shots/photo.tif|8|800|314|10|0\n")) << entries;
  EXPECT_NE(std::string::npos, entries.find("__MACOSX/shots/._photo.tif|8|800|314|")) << entries;
  EXPECT_NE(std::string::npos, entries.find("shots/plain.txt|8|800|314|7|0\n")) << entries;
  EXPECT_EQ(std::string::npos, entries.find("._plain.txt")) << entries;
  const std::string companion = bytesOf("mac.zip", "__MACOSX/shots/._photo.tif");
  // Two entries follow a header of 26 bytes with 12 bytes each, so the data begin at 50. Entry 2
  // is the fork with 19 bytes, and entry 9, the Finder information with 32 bytes, starts at 50 +
  // 19 = 69.
  const std::string expected = be32(0x00051607) + be32(0x00020000) + std::string(16, '\0') + be16(2) + be32(2) +
                               be32(50) + be32(u32(fork.size())) + be32(9) + be32(50 + u32(fork.size())) + be32(32) +
                               fork + "TIFF8BIM" + be16(0x0100) + be16(0xFFFF) + be16(0xFFFF) + be16(0) +
                               std::string(16, '\0');
  EXPECT_EQ(hexOf(expected), hexOf(companion));

  // A packed file of its own gets its companion at the top.
  ASSERT_EQ(kcomSuccess, pack({access("shots/photo.tif")}, "ZipFile=top MacOSXCompatible=TRUE"));
  const std::string top = listing("top.zip");
  // Found at position 0, the two lines prove that the companion comes directly behind its file,
  // with no folder between __MACOSX and the name.
  EXPECT_EQ(0u, top.find("photo.tif|8|800|314|10|0\n__MACOSX/._photo.tif|8|800|314|")) << top;
  EXPECT_EQ(hexOf(expected), hexOf(bytesOf("top.zip", "__MACOSX/._photo.tif")));
}

TEST_F(ZipPacking, ASeventyMegabyteFileIsDeflatedThroughTemporaryFiles) {
  std::string big(70u << 20, '\0');
  // A phrase of 14 characters, shifted by one for each megabyte and starting over after seven,
  // compresses well without being the same throughout.
  for (size_t at = 0; at < big.size(); ++at) big[at] = char("velmora packs "[at % 14] + (at >> 20) % 7);
  sources.writeFile("big.txt", big);
  ASSERT_EQ(kcomSuccess, pack({access("big.txt")}, "ZipFile=big"));
  EXPECT_EQ("big.txt|8|800|314|" + std::to_string(big.size()) + "|0\n", listing("big.zip"));
  // Well under a tenth of the source, so the data were really compressed and not stored in blocks
  // under the deflate method.
  EXPECT_LT(std::filesystem::file_size(target.path("big.zip")), big.size() / 10);
}

}  // namespace
