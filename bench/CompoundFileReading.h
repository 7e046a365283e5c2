// Compound files of a benchmark's corpus read as the readers of compound
// documents read them: the file's bytes into a memory stream of the
// components factory, opened through the compound-file library.

#ifndef BENCH_COMPOUND_FILE_READING_H
#define BENCH_COMPOUND_FILE_READING_H

#include <fstream>
#include <iterator>
#include <string>

#include "CInterfacePtr.h"
#include "IDataStream.h"
#include "SSTEntryPoints.h"
#include "comsComponentsFactory.h"

inline std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The root storage of the compound file at `path`; false when it does not
// open.
inline bool openCompoundFile(const std::string& path, CInterfacePtr<IStructStorage>& root) {
  const std::string bytes = fileBytes(path);
  CInterfacePtr<IDataStream> stream;
  return createMemoryStreamInstance(&stream) == kcomSuccess && stream->write(bytes.data(), bytes.size()) == kcomSuccess &&
         stream->setPos(0) == kcomSuccess && sstOpenStorage(stream, nullptr, 0, nullptr, 0, &root) == kcomSuccess;
}

#endif  // BENCH_COMPOUND_FILE_READING_H
