// The reader over a built presentation, opened through the compound-file
// library on the memory streams of the built OrvanComponents, and the
// texts of what it answers, for the reader's tests.

#ifndef PPT_TESTS_PRESENTATION_READING_H
#define PPT_TESTS_PRESENTATION_READING_H

#include <memory>
#include <string>
#include <vector>

#include "CompoundFileInMemory.h"
#include "MSPowerPointReader.h"
#include "PresentationBuilder.h"

// The slide identifier of the first master the tests' presentations have.
constexpr u32 kFirstMaster = 0x80000000;

struct OpenedPresentation {
  std::unique_ptr<CMSPowerPointReader> reader = std::make_unique<CMSPowerPointReader>();
  int initialized = 0;
};

inline OpenedPresentation openPresentation(const std::string& file) {
  OpenedPresentation opened;
  opened.initialized = opened.reader->initialize(compoundRootOf(file));
  return opened;
}

inline OpenedPresentation openPresentation(const PptPresentation& presentation) {
  return openPresentation(presentationFile(presentation));
}

inline std::string utf8(const CXString& text) { return text.getUTF8String(); }

inline std::vector<std::string> textsOf(const CListOf<CXString>& list) {
  std::vector<std::string> texts;
  for (u32 i = 0; i < list.count; ++i) texts.push_back(utf8(list.elements[i]));
  return texts;
}

#endif  // PPT_TESTS_PRESENTATION_READING_H
