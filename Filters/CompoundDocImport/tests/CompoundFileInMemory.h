// The root storage of a compound file held in a memory stream of the built
// OrvanComponents, opened through the compound-file library as the filter
// opens a document, and such a memory stream of bytes, for the readers'
// tests.

#ifndef COMPOUND_DOC_TESTS_COMPOUND_FILE_IN_MEMORY_H
#define COMPOUND_DOC_TESTS_COMPOUND_FILE_IN_MEMORY_H

#include <gtest/gtest.h>

#include <string>

#include "CInterfacePtr.h"
#include "IDataStream.h"
#include "IStructStorage.h"
#include "SSTEntryPoints.h"
#include "comsComponentsFactory.h"

// A memory stream holding `bytes`, at position 0.
inline CInterfacePtr<IDataStream> memoryStreamOf(const std::string& bytes) {
  CInterfacePtr<IDataStream> stream;
  EXPECT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
  EXPECT_EQ(kcomSuccess, stream->write(bytes.data(), bytes.size()));
  EXPECT_EQ(kcomSuccess, stream->setPos(0));
  return stream;
}

inline CInterfacePtr<IStructStorage> compoundRootOf(const std::string& file) {
  CInterfacePtr<IDataStream> stream = memoryStreamOf(file);
  CInterfacePtr<IStructStorage> root;
  EXPECT_EQ(kcomSuccess, sstOpenStorage(stream, nullptr, 0, nullptr, 0, &root));
  return root;
}

#endif  // COMPOUND_DOC_TESTS_COMPOUND_FILE_IN_MEMORY_H
