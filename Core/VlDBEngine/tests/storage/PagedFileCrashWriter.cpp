// The process that the crash test (CPagedFileCrashTest.cpp) kills: it opens
// a base file with journaling on and commits the transactions of
// CrashWriterPlan.h one after the other, without end. Before each it prints
// "begin <k>", after its commit "commit <k>", each on a line of its own.
//
// Usage: PagedFileCrashWriter <OrvanComponents module> <base file> <round>
// It ends only when something fails (exit status 2 and up).

#include <cstdio>
#include <cstdlib>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "storage/CPagedFile.h"
#include "CXString.h"
#include "storage/CrashWriterPlan.h"
#include "IFileRef.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"

namespace {

void report(const char* what, unsigned k) {
  std::printf("%s %u\n", what, k);
  std::fflush(stdout);
}

int writeForever(CPagedFile& file, unsigned round) {
  for (unsigned k = 1;; ++k) {
    report("begin", k);
    unsigned size = 0;
    if (!file.getSize(&size)) return 6;
    if (crashGrows(k) && !file.setSize(++size)) return 7;
    const std::vector<unsigned> pages = crashPagesOf(round, k, size);
    for (unsigned j = 0; j < pages.size(); ++j) {
      const std::string content = crashContent(round, k, pages[j], j);
      if (!file.writePage(pages[j], content.data())) return 8;
    }
    if (!file.flush()) return 9;
    report("commit", k);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || !comInit()) return 2;
  const osFileSpec module(argv[1]);
  if (!comregRegisterModule(&module)) return 3;
  CInterfacePtr<IFileRef> base;
  const CXString path(argv[2]);
  if (comFailed(createFileRefInstance(&base)) || comFailed(base->setNativePath(&path))) return 4;
  CPagedFile file;
  if (!file.open(base, 1, kCrashPageSize) || !file.useJournaling(1)) return 5;
  return writeForever(file, unsigned(std::atoi(argv[3])));
}
