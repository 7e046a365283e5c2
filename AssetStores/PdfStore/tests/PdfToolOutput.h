// What the PDF tests take from the Debian tools they check against: a
// program's output, a file's bytes, and pdftoppm's picture of a page (the
// test program names PDFTOPPM_PROGRAM in its paths).

#ifndef PDF_STORE_TESTS_PDF_TOOL_OUTPUT_H
#define PDF_STORE_TESTS_PDF_TOOL_OUTPUT_H

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "CommandOutput.h"
#include "TestFolder.h"
#include "TestPaths.h"

inline std::string tool(const char* program, const std::string& arguments, int* status = nullptr) {
  return commandOutput(std::string("'") + program + "' " + arguments + " 2>&1", status);
}

inline std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// pdftoppm's picture of page `page` (1-based) of `pdf`, made in `folder`.
inline std::string rendered(const TestFolder& folder, const std::string& pdf, unsigned page) {
  const std::string prefix = folder.path("render");
  int status = -1;
  const std::string output = tool(PDFTOPPM_PROGRAM,
                                  "-r 36 -f " + std::to_string(page) + " -l " + std::to_string(page) +
                                      " -singlefile '" + pdf + "' '" + prefix + "'",
                                  &status);
  EXPECT_EQ(0, status) << output;
  return fileBytes(prefix + ".ppm");
}

#endif  // PDF_STORE_TESTS_PDF_TOOL_OUTPUT_H
