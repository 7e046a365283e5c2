// What the IworkStore tests share: iWork packages written into a private
// test folder, as folder bundles ("Contents/PkgInfo" inside, as the
// applications write them) or zipped by Info-ZIP zip; gzip members made by
// Python's gzip and zlib modules, with the header flags a test asks for;
// and a fixture with the built ZIP store and POSIX file store plug-ins,
// created through the component registry, the ZIP store offered by the
// filter tests' host as the asset-store manager's module.

#ifndef IWORK_STORE_TESTS_IWORK_TEST_SUPPORT_H
#define IWORK_STORE_TESTS_IWORK_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "FilterTestHost.h"
#include "IArchiveAssetStore.h"
#include "IAssetAccess.h"
#include "IAssetStore.h"
#include "IPlugInModule.h"
#include "InstalledLocales.h"
#include "OptionsDouble.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "uStringUtils.h"
#include "osFileSpec.h"

namespace iwork_test {

typedef CInterfacePtr<IAssetAccess> tAccessRef;

// The text a call handed out (freed here); "<none>" for none.
inline std::string utf8Of(unsigned short* units) {
  const std::string text = units ? CXString(units).getUTF8String() : "<none>";
  uStringDispose(units);
  return text;
}

// The object's part `iid`, null when it does not answer it.
template <class Interface>
CInterfacePtr<Interface> interfaceOf(IUnknown* object, const _GUID& iid) {
  CInterfacePtr<Interface> part;
  if (object && object->QueryInterface(iid, reinterpret_cast<void**>(&part)) != kcomSuccess) part = nullptr;
  return part;
}

// Path inside the package -> bytes.
typedef std::map<std::string, std::string> tMembers;

constexpr const char* kKeynoteNS = "http://developer.apple.com/namespaces/keynote2";
constexpr const char* kPagesNS = "http://developer.apple.com/namespaces/sl";
constexpr const char* kNumbersNS = "http://developer.apple.com/namespaces/ls";
constexpr const char* kSfNS = "http://developer.apple.com/namespaces/sf";
constexpr const char* kSfaNS = "http://developer.apple.com/namespaces/sfa";

// A Keynote document XML: `body` inside the root "key:presentation".
inline std::string keynoteXml(const std::string& body, const std::string& version = "92008102400") {
  return std::string("<?xml version=\"1.0\"?>\n<key:presentation xmlns:key=\"") + kKeynoteNS + "\" xmlns:sf=\"" +
         kSfNS + "\" xmlns:sfa=\"" + kSfaNS + "\" key:version=\"" + version + "\">" + body + "</key:presentation>";
}
inline std::string pagesXml(const std::string& body, const std::string& version = "92008102400") {
  return std::string("<?xml version=\"1.0\"?>\n<sl:document xmlns:sl=\"") + kPagesNS + "\" xmlns:sf=\"" + kSfNS +
         "\" xmlns:sfa=\"" + kSfaNS + "\" sl:version=\"" + version + "\">" + body + "</sl:document>";
}
inline std::string numbersXml(const std::string& body, const std::string& version = "92008102400") {
  return std::string("<?xml version=\"1.0\"?>\n<ls:document xmlns:ls=\"") + kNumbersNS + "\" xmlns:sf=\"" + kSfNS +
         "\" xmlns:sfa=\"" + kSfaNS + "\" ls:version=\"" + version + "\">" + body + "</ls:document>";
}

// One Keynote slide with `content` in its page, optionally a thumbnail.
inline std::string slide(const std::string& content, const std::string& thumbnail = "") {
  std::string xml = "<key:slide>";
  if (!thumbnail.empty()) xml += "<key:thumbnails><sf:data sf:path=\"" + thumbnail + "\"/></key:thumbnails>";
  return xml + "<key:page>" + content + "</key:page></key:slide>";
}
inline std::string paragraphs(const std::string& p) {
  return "<sf:text-storage><sf:text-body><sf:p>" + p + "</sf:p></sf:text-body></sf:text-storage>";
}
inline std::string image(const std::string& path, const std::string& displayName = "") {
  return "<sf:image><sf:binary><sf:data sf:path=\"" + path + "\"" +
         (displayName.empty() ? "" : " sf:displayname=\"" + displayName + "\"") + "/></sf:binary></sf:image>";
}
inline std::string movie(const std::string& path, const std::string& displayName = "") {
  return "<sf:media><sf:self-contained-movie><sf:other-datas><sf:data sf:path=\"" + path + "\"" +
         (displayName.empty() ? "" : " sf:displayname=\"" + displayName + "\"") +
         "/></sf:other-datas></sf:self-contained-movie></sf:media>";
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// `members` as a folder bundle `name` in `folder`; its path.
inline std::string writeBundle(const std::string& folder, const std::string& name, const tMembers& members) {
  const std::filesystem::path bundle = std::filesystem::path(folder) / name;
  writeFile(bundle / "Contents" / "PkgInfo", "????????");
  for (const auto& [member, bytes] : members) writeFile(bundle / member, bytes);
  return bundle.string();
}

// `members` zipped as `name` in `folder`; its path (empty when zip failed).
inline std::string writeZip(const std::string& folder, const std::string& name, const tMembers& members) {
  namespace fs = std::filesystem;
  const fs::path work = fs::path(folder) / (name + ".members");
  std::string list;
  for (const auto& [member, bytes] : members) {
    writeFile(work / member, bytes);
    list += " '" + member + "'";
  }
  const std::string command = "cd '" + work.string() + "' && zip -X -q '../" + name + "'" + list;
  return std::system(command.c_str()) == 0 ? (fs::path(folder) / name).string() : std::string();
}

// `bytes` as a gzip member with a name and a comment in its header (as
// asked), made by Python beside `folder`'s other files.
inline std::string gzipOf(const std::string& folder, const std::string& bytes, bool withName, bool withComment) {
  namespace fs = std::filesystem;
  const fs::path plain = fs::path(folder) / "gzip.in", packed = fs::path(folder) / "gzip.out";
  writeFile(plain, bytes);
  const std::string script =
      "import sys,zlib,struct\n"
      "d=open(sys.argv[1],'rb').read()\n"
      "f=(8 if sys.argv[3]=='1' else 0)|(16 if sys.argv[4]=='1' else 0)|4|2\n"
      "h=bytes([0x1f,0x8b,8,f,0,0,0,0,0,3])+struct.pack('<H',3)+b'xyz'\n"
      "if f&8: h+=b'index.apxl\\0'\n"
      "if f&16: h+=b'a comment\\0'\n"
      "h+=b'\\0\\0'\n"
      "c=zlib.compressobj(9,zlib.DEFLATED,-15)\n"
      "b=c.compress(d)+c.flush()\n"
      "open(sys.argv[2],'wb').write(h+b+struct.pack('<II',zlib.crc32(d)&0xffffffff,len(d)&0xffffffff))\n";
  writeFile(fs::path(folder) / "gzip.py", script);
  const std::string command = "python3 '" + (fs::path(folder) / "gzip.py").string() + "' '" + plain.string() + "' '" +
                              packed.string() + "' " + (withName ? "1" : "0") + " " + (withComment ? "1" : "0");
  if (std::system(command.c_str()) != 0) return std::string();
  std::ifstream in(packed, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The built ZIP store (the host's module) and POSIX file store.
class IworkStoreTest : public InstalledLocales {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The POSIX file access of `path` (a file or a folder).
  tAccessRef fileOf(const std::string& path);
  tAccessRef bundle(const std::string& name, const tMembers& members) {
    return fileOf(writeBundle(folder.root(), name, members));
  }
  tAccessRef zipped(const std::string& name, const tMembers& members) {
    const std::string path = writeZip(folder.root(), name, members);
    EXPECT_FALSE(path.empty()) << name;
    return fileOf(path);
  }

  TestFolder folder;
  // Before the host, which holds the store that holds them.
  COptionsDouble storeOptions;
  CFilterTestHost host;
  CInterfacePtr<IArchiveAssetStore> zip;
  CInterfacePtr<IAssetStore> fileStore;
};

}  // namespace iwork_test

#endif  // IWORK_STORE_TESTS_IWORK_TEST_SUPPORT_H
