// Reading hand-written record and map files (UserRecordUtils.h).

#include "UserRecordUtils.h"

#include "CInterfacePtr.h"
#include "CXString.h"
#include "IDOMNode.h"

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
