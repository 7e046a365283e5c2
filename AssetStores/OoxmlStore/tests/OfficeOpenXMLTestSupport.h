// What the package reader's tests share: packages laid out member by
// member (OfficeOpenXMLPackageLayout.h) and written as a folder, read
// through the built POSIX file store, or zipped by Info-ZIP zip and read
// through the ZIP archive object.

#ifndef OOXML_STORE_TESTS_OFFICE_OPEN_XML_TEST_SUPPORT_H
#define OOXML_STORE_TESTS_OFFICE_OPEN_XML_TEST_SUPPORT_H

#include <filesystem>
#include <string>

#include "OfficeOpenXMLPackage.h"
#include "OfficeOpenXMLPackageLayout.h"
#include "ZipStoreTestSupport.h"

class OfficeOpenXMLTest : public ZipStoreTest {
 protected:
  // The layout written as the folder `name` of the test folder, as a POSIX
  // folder access.
  tAccessRef folderPackage(const PackageLayout& layout, const std::string& name = "package") {
    writeLayout(layout, name);
    return host(name);
  }
  // The layout zipped into `name`.zip by zip, as a ZIP archive object.
  tAccessRef zipPackage(const PackageLayout& layout, const std::string& name = "package") {
    writeLayout(layout, name);
    if (!runIn(folder, "cd '" + name + "' && zip -q -r -X ../" + name + ".zip .")) return tAccessRef();
    return archive(name + ".zip");
  }

  void writeLayout(const PackageLayout& layout, const std::string& name) {
    for (const auto& [path, bytes] : layout.members) {
      const std::filesystem::path file = std::filesystem::path(folder.path(name)) / path;
      std::filesystem::create_directories(file.parent_path());
      folder.writeFile(name + "/" + path, bytes);
    }
    std::filesystem::create_directories(folder.path(name));
  }

  // The properties of the package, read with any kind and no limit on the
  // text.
  static int readAll(IAssetAccess* package, COpenXMLProperties* properties, unsigned* kind = nullptr) {
    return getOfficeOpenXMLProperties(package, kOXMLAnyKind, -1, properties, kind);
  }
};

inline std::string utf8(const CXString& text) { return text.getUTF8String(); }

#endif  // OOXML_STORE_TESTS_OFFICE_OPEN_XML_TEST_SUPPORT_H
