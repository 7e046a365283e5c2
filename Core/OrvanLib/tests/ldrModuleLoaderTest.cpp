/*
 * Runs two layers of library loading on files placed in a TestFolder: the ldr functions, which
 * count opens per path and leave an error text, and the osu functions, which also judge the path
 * itself. Usable libraries are copies of a fixture; unusable ones are written by hand, some from a
 * bare ELF header. Whether a library is really in memory is asked of the system loader, not of the
 * code under test. Reading an error text also clears it, so each one is fetched right after the
 * call that failed.
 */
#include "platform/ldrModuleLoader.h"

#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "ComponentTestSupport.h"
#include "osuSharedLibrary.h"

namespace {

// Whether the system loader has the library at `path` loaded.
bool isLoaded(const std::string& path) {
  // RTLD_NOLOAD finds a library only if it is already loaded. A hit still adds a reference, which
  // has to be given back, or the check itself would keep the library in memory.
  void* const handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

// The temporary stream is closed at the end of the statement, so the file is complete before
// anything opens it.
void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The first bytes of an ELF file of the host's kind, with the given
// machine and file type.
std::string elfHeader(Elf64_Half machine, Elf64_Half type) {
  Elf64_Ehdr header{};
  std::memcpy(header.e_ident, ELFMAG, SELFMAG);
  header.e_ident[EI_CLASS] = ELFCLASS64;
  header.e_ident[EI_DATA] = ELFDATA2LSB;
  header.e_ident[EI_VERSION] = EV_CURRENT;
  header.e_type = type;
  header.e_machine = machine;
  return std::string(reinterpret_cast<const char*>(&header), sizeof header);
}

TEST(ldrModuleLoader, OneHandlePerPathWithAnOpenCount) {
  TestFolder folder;
  const std::string path = folder.copyFixture("FixtureAlpha", "alpha.so");
  void* const first = ldrOpen(path.c_str(), RTLD_NOW);
  ASSERT_NE(nullptr, first);
  // The second open returns the same handle and raises the count to 2. The first close must
  // therefore leave the library loaded, and only the second unloads it.
  EXPECT_EQ(first, ldrOpen(path.c_str(), RTLD_NOW));
  EXPECT_NE(nullptr, ldrSymbol(first, "DllRegisterServer"));
  ldrClose(first);
  EXPECT_TRUE(isLoaded(path));
  ldrClose(first);
  EXPECT_FALSE(isLoaded(path));
  EXPECT_EQ(nullptr, ldrError());
}

TEST(ldrModuleLoader, FailuresLeaveTheirText) {
  TestFolder folder;
  const std::string text = folder.path("text.so");
  writeFile(text, "not a library");
  const std::string foreign = folder.path("foreign.so");
  writeFile(foreign, elfHeader(EM_ARM, ET_DYN));
  const std::string program = folder.path("program.so");
  writeFile(program, elfHeader(EM_X86_64, ET_EXEC));
  const std::string truncated = folder.path("truncated.so");
  // 20 bytes are less than the 64 of a full ELF header.
  writeFile(truncated, elfHeader(EM_X86_64, ET_DYN).substr(0, 20));
  const std::string broken = folder.path("broken.so");
  // The header is complete and names a fitting machine and type, but nothing follows it. The
  // failure thus comes from loading, not from the header checks.
  writeFile(broken, elfHeader(EM_X86_64, ET_DYN));
  const struct Case {
    std::string path;
    const char* reason;
  } cases[] = {
      {folder.path("missing.so"), "can not access image"},
      {text, "inappropriate file type"},
      {foreign, "inappropriate architecture"},
      {program, "bad image format"},
      {truncated, "bad image format"},
      {broken, "image load failure"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(nullptr, ldrOpen(c.path.c_str(), RTLD_NOW));
    const char* error = ldrError();
    ASSERT_NE(nullptr, error);
    EXPECT_EQ("dlopen: " + c.path + ": " + c.reason, error);
    EXPECT_EQ(nullptr, ldrError());  // taken
  }

  const std::string path = folder.copyFixture("FixtureAlpha", "alpha.so");
  void* const module = ldrOpen(path.c_str(), RTLD_NOW);
  EXPECT_EQ(nullptr, ldrSymbol(module, "NoSuchEntry"));
  // The text shows the symbol with an underscore in front, although it was looked up without one.
  EXPECT_STREQ("dlsym: _NoSuchEntry: symbol not found", ldrError());
  ldrClose(module);
}

TEST(osuSharedLibrary, AcceptsOnlyLibrariesByName) {
  TestFolder folder;
  const std::string library = folder.copyFixture("FixtureAlpha", "alpha.so");
  const std::string unnamed = folder.copyFixture("FixtureAlpha", "alpha");
  // The path counts, not just the file name: ".so" in the folder's name is enough. The same
  // library as plain "alpha" is refused, and so is a symbolic link, even to an accepted file.
  const std::string inNamedFolder = folder.copyFixture("FixtureAlpha", "modules.so/alpha");
  ASSERT_EQ(0, symlink(library.c_str(), folder.path("link.so").c_str()));
  const struct Case {
    std::string path;
    int accepted;
  } cases[] = {
      {library, 1}, {unnamed, 0}, {inNamedFolder, 1}, {folder.path("link.so"), 0}, {folder.path("none.so"), 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const CXString path(c.path.c_str());
    osuSharedLibraryHandle handle = nullptr;
    EXPECT_EQ(c.accepted, osuLoadSharedLibrary(&path, &handle));
    EXPECT_EQ(c.accepted != 0, handle != nullptr);
    // Runs for refused paths too: a lookup through a null handle gives null, and closing one still
    // reports 1.
    EXPECT_EQ(c.accepted != 0, osuFindSharedLibrarySymbol(&handle, "DllGetClassObject") != nullptr);
    EXPECT_EQ(1, osuCloseSharedLibrary(&handle));
    EXPECT_EQ(nullptr, handle);
  }
}

}  // namespace
