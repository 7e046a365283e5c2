// What the presentation builder's tests share: presentation layouts
// (OpenXMLPresentationLayout.h) zipped by zip into the test folder and
// opened by a worker, new empty files, written packages checked by the
// structural check and unzip -t, Python assertions over a written package,
// and parts and lists read back as text.

#ifndef OOXML_STORE_TESTS_OPEN_XML_WORKER_TEST_SUPPORT_H
#define OOXML_STORE_TESTS_OPEN_XML_WORKER_TEST_SUPPORT_H

#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>

#include "OfficeOpenXMLTestSupport.h"
#include "OpenXMLPresentationLayout.h"
#include "OpenXMLWorker.h"

class OpenXMLWorkerTest : public OfficeOpenXMLTest {
 protected:
  // The layout zipped by zip into `name`.pptx of the test folder.
  std::string zipped(const PackageLayout& layout, const std::string& name = "deck") {
    writeLayout(layout, name);
    EXPECT_TRUE(runIn(folder, "cd '" + name + "' && zip -q -r -X -D ../" + name + ".pptx ."));
    return name + ".pptx";
  }
  int open(COpenXMLWorker* worker, const PackageLayout& layout, const std::string& name = "deck") {
    return worker->init(host(zipped(layout, name)), CXString("Users/x"));
  }
  // An empty file of the test folder as a POSIX file access.
  tAccessRef newFile(const std::string& name) {
    folder.writeFile(name, "");
    return host(name);
  }
  int writeTo(COpenXMLWorker* worker, const std::string& name) {
    CInterfacePtr<IDataStream> out = fileStream(folder.writeFile(name, ""), 1);
    return out && worker->writeToStream(out, 0);
  }
  // The structural check and unzip -t over a written package.
  bool sound(const std::string& name) {
    folder.writeFile("check.py", kPackageCheckScript);
    return runIn(folder, "/usr/bin/python3 check.py " + name + " && unzip -tq " + name + " > /dev/null");
  }
  // A Python assertion over the ZipFile `z` of a written package.
  bool holds(const std::string& name, const std::string& assertions) {
    return pythonIn(folder, "import xml.etree.ElementTree as ET\nz = zipfile.ZipFile('" + name + "')\n" + assertions);
  }
  std::string fileBytes(const std::string& name) const {
    std::ifstream in(folder.path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static std::string part(COpenXMLWorker* worker, const char* path) {
    CInterfacePtr<IDataStream> stream;
    return worker->getStream(CXString(path), &stream) ? streamBytes(stream) : "<none>";
  }
  static CListOf<CXString>* list(CListOf<CXString>* out, std::initializer_list<const char*> texts) {
    for (const char* text : texts) out->append(CXString(text));
    return out;
  }
  static std::string joined(const CListOf<CXString>& texts) {
    std::string all;
    for (u32 i = 0; i < texts.count; ++i) all += (i ? " " : "") + utf8(texts.elements[i]);
    return all;
  }
};

#endif  // OOXML_STORE_TESTS_OPEN_XML_WORKER_TEST_SUPPORT_H
