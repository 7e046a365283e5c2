// The root storage of a compound file that the compound-file tests' writer
// builds in memory around the streams of a fuzz input, opened through the
// compound-file library as the document readers get it from the filter.
// Needs the built module's memory streams registered.

#ifndef FUZZ_FUZZ_COMPOUND_ROOT_H
#define FUZZ_FUZZ_COMPOUND_ROOT_H

#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CompoundFileBuilder.h"
#include "FuzzCheck.h"
#include "IDataStream.h"
#include "IStructStorage.h"
#include "SSTEntryPoints.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uerErrors.h"

// Starts the component framework with the built module `modulePath`
// registered, for its memory streams, and errors kept silent; a target
// calls it once, from a static's initialiser.
inline bool fuzzStartComponents(const char* modulePath) {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(modulePath);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

inline CInterfacePtr<IStructStorage> fuzzCompoundRoot(const std::vector<CompoundNode>& children) {
  CompoundFileBuilder builder;
  const std::string file = builder.build(children);
  CInterfacePtr<IDataStream> stream;
  CInterfacePtr<IStructStorage> root;
  fuzzCheck(createMemoryStreamInstance(&stream) == kcomSuccess);
  fuzzCheck(stream->write(file.data(), file.size()) == kcomSuccess && stream->setPos(0) == kcomSuccess);
  fuzzCheck(sstOpenStorage(stream, nullptr, 0, nullptr, 0, &root) == kcomSuccess);
  return root;
}

#endif  // FUZZ_FUZZ_COMPOUND_ROOT_H
