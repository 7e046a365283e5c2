// CParserInfo: the state of one parse of a SCORM document (ScormReader.h):
// the record being filled, the resource or page being built, and the stack
// of the elements the handlers recognised. An entry holds the element's
// state code in its high 16 bits and, in its low 16 bits, how many
// unrecognised elements are open inside it, so that a handler decides by
// the nearest recognised ancestor whatever lies between.

#ifndef SCORM_STORE_SCORM_PARSER_INFO_H
#define SCORM_STORE_SCORM_PARSER_INFO_H

#include <vector>

#include "OrvanTypes.h"
#include "ScormInfo.h"

// The state codes of the stack's entries; the root is the empty stack (0).
constexpr u32 kScormStateRoot = 0;
constexpr u32 kScormStateManifest = 10;
constexpr u32 kScormStateMetadata = 11;
constexpr u32 kScormStateOrganizations = 12;
constexpr u32 kScormStateResources = 15;
constexpr u32 kScormStateResource = 16;
constexpr u32 kScormStateFile = 17;
constexpr u32 kScormStatePagesGroup = 40;
constexpr u32 kScormStateGroupPage = 41;
constexpr u32 kScormStateRootPage = 60;
constexpr u32 kScormStateUnrecognised = 65535;

class CParserInfo {
 public:
  // An empty stack, filling `info` (not owned).
  void init(CSCORMInfo* info);

  // The unrecognised state with a non-empty stack counts one more element
  // open inside the top entry; any other state is pushed with no count.
  void appendNode(u32 state);
  // Ends one counted element, else pops the top entry; nothing when empty.
  void removeNode();
  // The top entry, 0 when the stack is empty.
  u32 getLastNode() const;
  // The state code of the top entry.
  u32 lastState() const { return getLastNode() >> 16; }
  // The count of the top entry.
  u32 lastCount() const { return getLastNode() & 0xFFFF; }

  CSCORMInfo* info = nullptr;
  CSCORMResource resource;

 private:
  std::vector<u32> m_nodes;
};

#endif  // SCORM_STORE_SCORM_PARSER_INFO_H
