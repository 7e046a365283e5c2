// The page merge processor's test world (PdfMergeWorld.h).

#include "PdfMergeWorld.h"

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "PDFPageMerge.h"
#include "PdfToolOutput.h"
#include "TestErrors.h"
#include "TestPaths.h"

namespace {

// Command-line tools write the test documents into a TestFolder, and a child process builds the
// world the tests use them in. Each document maker passes the tool's exit status and output to
// this check, which records a failure but still returns the path, so a test carries on with a path
// that may name no file. Status starts at -1, so a run that never sets it counts as failed.
std::string made(const std::string& path, const std::string& output, int status) {
  EXPECT_EQ(0, status) << output;
  return path;
}

}  // namespace

// The order matters: the base registers the modules before defaultEnv() runs, and merger is looked
// up in env, so env must stay declared before it.
PdfMergeWorld::PdfMergeWorld()
    : StoreManagerWorld(tStorageSets{},
                        {POSIX_FILE_STORE_MODULE, JPEG_IMPORT_MODULE, PIXEL_RECAST_MODULE, PDF_STORE_MODULE}),
      root(folder.resolvedRoot()),
      env(defaultEnv()),
      merger(moduleOf(env, CLSID_PDFPageMerge)) {}

CInterfacePtr<IAssetAccess> PdfMergeWorld::access(const std::string& name) {
  return StoreManagerWorld::access(env->assetStoreMgr, name.empty() ? root : path(name));
}

void inPdfMergeWorld(const std::function<void(PdfMergeWorld&)>& body) {
  inChildProcess([&] {
    PdfMergeWorld world;
    // A failed ASSERT leaves only this lambda, so body never sees a world with a null part.
    ASSERT_TRUE(world.env && world.env->assetStoreMgr && world.merger);
    body(world);
  });
}

std::string jpegPicture(const TestFolder& folder, const std::string& name, const char* gradient) {
  const std::string path = folder.path(name);
  int status = -1;
  const std::string output =
      tool(CONVERT_PROGRAM, "-size 40x30 gradient:" + std::string(gradient) + " '" + path + "'", &status);
  return made(path, output, status);
}

std::string img2pdfPage(const TestFolder& folder, const std::string& name, unsigned width, unsigned height,
                        const char* gradient) {
  const std::string picture = folder.path(name + ".png"), path = folder.path(name);
  int status = -1;
  std::string output = tool(CONVERT_PROGRAM,
                            "-size " + std::to_string(width) + "x" + std::to_string(height) + " gradient:" +
                                gradient + " '" + picture + "'",
                            &status);
  // This does not stop the function: img2pdf still runs, and a missing picture shows up as a
  // second failure.
  EXPECT_EQ(0, status) << output;
  output = tool(IMG2PDF_PROGRAM, "'" + picture + "' -o '" + path + "'", &status);
  return made(path, output, status);
}

std::string ghostscriptPages(const TestFolder& folder, const std::string& name, const std::string& label) {
  // The label goes unescaped into a PostScript string, so it must hold no backslash or unbalanced
  // parenthesis.
  std::string program = "%!PS\n<< /PageSize [200 120] >> setpagedevice\n/Helvetica findfont 18 scalefont setfont\n";
  for (int page = 1; page <= 5; ++page)
    program += "20 50 moveto (" + label + " page " + std::to_string(page) + ") show showpage\n";
  const std::string script = folder.writeFile(name + ".ps", program), path = folder.path(name);
  int status = -1;
  const std::string output =
      tool(GS_PROGRAM, "-q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile='" + path + "' '" + script + "'", &status);
  return made(path, output, status);
}

std::string encryptedCopy(const TestFolder& folder, const std::string& source, const std::string& name) {
  const std::string path = folder.path(name);
  int status = -1;
  const std::string output =
      tool(QPDF_PROGRAM, "--encrypt '' owner 128 --use-aes=y -- '" + source + "' '" + path + "'", &status);
  return made(path, output, status);
}

unsigned pageCount(const std::string& pdf) {
  int status = -1;
  const std::string output = tool(PDFINFO_PROGRAM, "'" + pdf + "'", &status);
  // The newline ties the match to a line start, so "Pages:" inside a title is passed over. The
  // pattern is 7 characters long; stoul then skips the padding, and "\nPages:   5" gives 5.
  const size_t at = output.find("\nPages:");
  if (status != 0 || at == std::string::npos) return 0;
  return unsigned(std::stoul(output.substr(at + 7)));
}

bool qpdfAccepts(const std::string& pdf, std::string* output) {
  int status = -1;
  *output = tool(QPDF_PROGRAM, "--check '" + pdf + "'", &status);
  // qpdf exits with 3 for mere warnings, so a file with warnings is refused too.
  return status == 0;
}
