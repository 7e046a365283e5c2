// The document reader's page list and the attributes a page inherits from
// its ancestors in the page tree (see PDFDoc.h).
//
// Page trees come from the file: a Kids array may name a node again or an
// ancestor, and a Parent chain may loop. The walk keeps a visited set of
// node objects and a bounded depth, so that such a file is refused instead
// of walked forever.

#include "PDFDoc.h"
#include "uerErrors.h"

int CPDFDoc::countPages() {
  CPDFDocLock lock(m_lock);
  m_pages.clear();
  m_documents.clear();
  if (!gotoObject(m_trailer.m_root)) return 0;
  const CPDFPos catalog = getPos();
  {
    // A damaged collection lists no documents and does not refuse the file.
    CuerSilentScope silent;
    if (!readEmbeddedCollections(catalog)) m_documents.clear();
  }
  int found = 0;
  tPDFObjID pages = 0;
  if (!findDictEntry(catalog, "Pages", &found) || !found || !readObjectID(&pages, nullptr)) return 0;
  return countSubPage(pages);
}

int CPDFDoc::countSubPage(const tPDFObjID& node) {
  CPDFDocLock lock(m_lock);
  // Marks by object number: only the generation the table gives reads, so
  // a node named twice is the same number named twice.
  u32 entries = 0;
  m_xrefList.countEntries(&entries);
  std::vector<bool> visited(entries);
  return walkPageNode(node, &visited);
}

int CPDFDoc::walkPageNode(const tPDFObjID& node, std::vector<bool>* visited) {
  const u32 number = pdfObjectNumber(node);
  const CXRefEntry* entry = xrefEntry(number);
  // Kids naming free or unset objects are skipped.
  if (!entry || (entry->m_type != 'n' && entry->m_type != 'o')) return 1;
  CNesting nesting(this);
  if (!nesting.allowed() || (*visited)[number]) return 0;
  (*visited)[number] = true;
  // Read with the attributes its pages inherit, which getInheritableInfo
  // then finds without reading the node again.
  const tPageNode* record = pageNode(node);
  if (!record) return 0;
  // A leaf is any node without Kids, whatever its Type.
  if (!record->kids) {
    m_pages.push_back(node);
    return 1;
  }
  int found = 0;
  if (!setPos(record->kidsValue) || !startsWith("[", 1, &found)) return 0;
  if (found) return walkKids(visited);
  return followReference([&] { return startsWith("[", 1, &found) && found && walkKids(visited); });
}

int CPDFDoc::walkKids(std::vector<bool>* visited) {
  // The whole array first: walking a kid moves the cursor away, and coming
  // back to the array for each one would read its part of the file again.
  std::vector<tPDFObjID> kids;
  for (int found = 0;;) {
    if (!startsWith("]", 1, &found)) return 0;
    if (found) break;
    tPDFObjID kid = 0;
    if (!readObjectID(&kid, nullptr)) return 0;
    kids.push_back(kid);
  }
  for (const tPDFObjID& kid : kids)
    if (!walkPageNode(kid, visited)) return 0;
  return 1;
}

int CPDFDoc::readPageNodeProc(const CPDFText& key, CPDFDoc* doc, void* refcon, bool*) {
  tPageNode* node = static_cast<tPageNode*>(refcon);
  // A value that cannot be read is marked, not failed: it fails only the
  // walks that would take it from this node.
  const auto mark = [](int read) { return read ? 1 : -1; };
  if (key.equals("MediaBox")) {
    node->mediaBox = mark(doc->readRectangle(&node->media));
  } else if (key.equals("CropBox")) {
    node->cropBox = mark(doc->readRectangle(&node->crop));
  } else if (key.equals("Rotate")) {
    int32 degrees = 0;
    node->rotate = mark(doc->readInt(&degrees) && degrees % 90 == 0);
    node->quarterTurns = (degrees / 90 % 4 + 4) % 4;
  } else if (key.equals("UserUnit")) {
    node->userUnit = mark(doc->readFloat(&node->unit));
  } else if (key.equals("Parent")) {
    node->parent = mark(doc->readObjectID(&node->parentID, nullptr));
  } else if (key.equals("Kids")) {
    node->kids = true;
    node->kidsValue = doc->getPos();
  }
  return 1;
}

const CPDFDoc::tPageNode* CPDFDoc::pageNode(const tPDFObjID& id) {
  const auto known = m_pageNodes.find(id);
  if (known != m_pageNodes.end()) return &known->second;
  tPageNode node;
  if (!gotoObject(id) || !parseDictionary(readPageNodeProc, &node)) return nullptr;
  if (m_pageNodes.size() >= kMaxPageNodes) {
    m_uncachedNode = node;
    return &m_uncachedNode;
  }
  return &m_pageNodes.emplace(id, node).first->second;
}

int CPDFDoc::getInheritableInfo(const tPDFObjID& page, CPDFInheritableInfo* info) {
  CPDFDocLock lock(m_lock);
  if (info->m_mediaBoxGiven && info->m_cropBoxGiven && info->m_rotateGiven) return 1;
  const CPDFPos back = getPos();
  std::set<tPDFObjID> visited;
  int result = 1;
  info->m_userUnit = 1.0;
  for (tPDFObjID id = page; id != 0 && result;) {
    const tPageNode* node = pageNode(id);
    // A Parent chain that loops or runs deeper than any tree is refused.
    if (!node || !visited.insert(id).second || visited.size() > kMaxNesting) {
      result = 0;
      break;
    }
    // The nearest node that gives an attribute decides it.
    if (!info->m_mediaBoxGiven && node->mediaBox) {
      info->m_mediaBoxGiven = true;
      info->m_mediaBox = node->media;
      result = result && node->mediaBox > 0;
    }
    if (!info->m_cropBoxGiven && node->cropBox) {
      info->m_cropBoxGiven = true;
      info->m_cropBox = node->crop;
      result = result && node->cropBox > 0;
    }
    if (!info->m_rotateGiven && node->rotate) {
      info->m_rotateGiven = true;
      info->m_rotate = node->quarterTurns;
      result = result && node->rotate > 0;
    }
    if (id == page && node->userUnit) {
      info->m_userUnit = node->unit;
      result = result && node->userUnit > 0;
    }
    result = result && node->parent >= 0;
    if (info->m_mediaBoxGiven && info->m_cropBoxGiven && info->m_rotateGiven) break;
    id = node->parentID;
  }
  return setPos(back) && result && info->m_mediaBoxGiven;
}
