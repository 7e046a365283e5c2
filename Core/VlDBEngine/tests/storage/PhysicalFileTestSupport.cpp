// The physical-file tests' fixture and probe runner
// (PhysicalFileTestSupport.h).

#include "storage/PhysicalFileTestSupport.h"


#include <cstdio>
#include <filesystem>
#include <fstream>

#include "CXString.h"
#include "support/ChildProcess.h"
#include "TestPaths.h"
#include "uerErrors.h"

void PhysicalFileTest::SetUp() {
  ASSERT_TRUE(folder.ok());
  catalog = folder.path("Catalog.vkf");
  uerResetError();
}

tPhysicalFile PhysicalFileTest::newFile(int kind) {
  tPhysicalFileEnvironment environment;
  auto clock = now;
  auto perCommit = granularity;
  auto log = m_events;
  environment.now = [clock] { return clock->load(); };
  environment.journalGranularity = [perCommit] { return perCommit->load(); };
  environment.reportFailedWrite = [log](const CXString& text) {
    std::lock_guard<std::mutex> guard(log->mutex);
    log->texts.push_back(text.getCharBuf());
  };
  environment.journalTimings = journalTimings;
  return tPhysicalFile(new CPhysicalFile(kind, environment));
}

tPhysicalFile PhysicalFileTest::createCatalog() {
  tPhysicalFile file = newFile();
  EXPECT_EQ(1, file->create(faultyFileRef(catalog, faults)));
  return file;
}

tPhysicalFile PhysicalFileTest::openCatalog(int* needsRepair) {
  tPhysicalFile file = newFile();
  EXPECT_EQ(1, file->open(faultyFileRef(catalog, faults), needsRepair));
  return file;
}

tLogicalFile PhysicalFileTest::logicalFile(CPhysicalFile& file, int lf) {
  tLogicalFile result;
  EXPECT_EQ(1, file.get(lf, &result));
  return result;
}

tLogicalFile PhysicalFileTest::newLogicalFile(CPhysicalFile& file, int* lf) {
  tLogicalFile result;
  int number = 0;
  EXPECT_EQ(1, file.create(&number, &result));
  if (lf) *lf = number;
  return result;
}

void PhysicalFileTest::writeLocked(CPhysicalFile& file, ILogicalFile* lf, unsigned long long offset,
                                   const std::string& bytes) {
  EXPECT_EQ(1, writeSection(file, lf, offset, bytes));
}

int PhysicalFileTest::writeSection(CPhysicalFile& file, ILogicalFile* lf, unsigned long long offset,
                                   const std::string& bytes) {
  EXPECT_EQ(1, file.writeLock());
  const tResultCode written =
      lf->writeBytes(reinterpret_cast<const unsigned char*>(bytes.data()), offset, int(bytes.size()));
  EXPECT_EQ(kcomSuccess, written);
  return file.writeUnlock(written == kcomSuccess, __FILE__, __LINE__);
}

std::string PhysicalFileTest::copyOfFilesOnDisk(const std::string& name) {
  const std::filesystem::path into = folder.path(name);
  std::filesystem::create_directories(into);
  const std::string copy = (into / std::filesystem::path(catalog).filename()).string();
  for (int n = 0; n < CPagedFile::kRedoFileCount; ++n) {
    if (std::filesystem::exists(redoPath(catalog, n))) std::filesystem::copy_file(redoPath(catalog, n), redoPath(copy, n));
  }
  std::filesystem::copy_file(catalog, copy);
  return copy;
}

bool PhysicalFileTest::redoFilesAreEmpty() {
  for (int n = 0; n < CPagedFile::kRedoFileCount; ++n) {
    // The ID alone: a reset file is 20 MiB long.
    std::string id(8, '\0');
    std::ifstream redo(redoPath(catalog, n), std::ios::binary);
    if (redo.read(id.data(), std::streamsize(id.size())) && readBE(id, 0, 8) != 0) return false;
  }
  return true;
}

std::string PhysicalFileTest::readBack(ILogicalFile* lf, unsigned long long offset, int length) {
  std::string bytes(size_t(length), '\0');
  EXPECT_EQ(kcomSuccess, lf->readBytes(reinterpret_cast<unsigned char*>(bytes.data()), offset, length));
  return bytes;
}

std::vector<std::string> PhysicalFileTest::events() {
  std::lock_guard<std::mutex> guard(m_events->mutex);
  return m_events->texts;
}

int runProbe(const std::vector<std::string>& arguments, std::string* output) {
  std::vector<std::string> all = {PHYSICAL_FILE_PROBE, ORVANCOMPONENTS_MODULE_PATH};
  all.insert(all.end(), arguments.begin(), arguments.end());
  CPipedChild probe(all);
  if (!probe.started()) return -1;
  char buffer[256];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, probe.output())) > 0) output->append(buffer, got);
  return probe.wait();
}

std::string bytesOf(IPack* pack) {
  unsigned size = 0;
  const unsigned char* data = nullptr;
  pack->getSize(&size);
  pack->getPtr(&data);
  std::string bytes(reinterpret_cast<const char*>(data), size);
  pack->releasePtr();
  return bytes;
}

