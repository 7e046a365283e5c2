// Reading hand-written record and map files (UserRecordUtils.h).

#include "UserRecordUtils.h"

#include <cctype>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "IDOMNode.h"
#include "IDataStream.h"

int xusrQuickTest(IDataStream* stream) {
  u64 size = 0;
  char head[5];
  if (!stream || stream->getSize(&size) != kcomSuccess || size <= sizeof head || stream->setPos(0) != kcomSuccess ||
      stream->read(head, sizeof head) != kcomSuccess) {
    return 0;
  }
  const auto is = [](char c, char lower) { return std::tolower(static_cast<unsigned char>(c)) == lower; };
  return head[0] == '<' && head[1] == '?' && is(head[2], 'x') && is(head[3], 'm') && is(head[4], 'l');
}

int xusrGetChildText(IDOMNode* node, CXString* text) {
  CXString joined;
  CInterfacePtr<IDOMNode> child;
  if (node->getFirstChild(&child) != kcomSuccess) child = nullptr;
  while (child) {
    CXString value;
    if (child->getNodeValue(&value) != kcomSuccess) return 0;
    joined = joined + value;
    CInterfacePtr<IDOMNode> next;
    if (child->getNextSibling(&next) != kcomSuccess) next = nullptr;
    child = next;
  }
  *text = joined;
  return 1;
}
