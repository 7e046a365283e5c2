// The document reader's page list and the attributes a page inherits from
// its ancestors in the page tree (see PDFDoc.h).
//
// Page trees come from the file: a Kids array may name a node again or an
// ancestor, and a Parent chain may loop. The walk keeps a visited set of
// node objects and a bounded depth, so that such a file is refused instead
// of walked forever.

#include "CCthLockGuard.h"
#include "PDFDoc.h"
#include "uerErrors.h"

namespace {

typedef CCthLockGuard<CCthRecursiveLock> CDocLock;

// One node's share of a page's inheritable attributes.
struct tPageAttributesRefCon {
  CPDFInheritableInfo* info;
  bool isStart;
  bool userUnitGiven;
  tPDFObjID parent;
};

int readPageAttributesProc(const CPDFText& key, CPDFDoc* doc, void* refcon, bool*) {
  tPageAttributesRefCon* state = static_cast<tPageAttributesRefCon*>(refcon);
  CPDFInheritableInfo* info = state->info;
  if (key.equals("MediaBox") && !info->m_mediaBoxGiven)
    return info->m_mediaBoxGiven = doc->readRectangle(&info->m_mediaBox);
  if (key.equals("CropBox") && !info->m_cropBoxGiven) return info->m_cropBoxGiven = doc->readRectangle(&info->m_cropBox);
  if (key.equals("Rotate") && !info->m_rotateGiven) {
    int32 degrees = 0;
    if (!doc->readInt(&degrees) || degrees % 90 != 0) return 0;
    info->m_rotate = (degrees / 90 % 4 + 4) % 4;
    return info->m_rotateGiven = true;
  }
  if (key.equals("UserUnit") && state->isStart) return state->userUnitGiven = doc->readFloat(&info->m_userUnit);
  if (key.equals("Parent")) return doc->readObjectID(&state->parent, nullptr);
  return 1;
}

}  // namespace

int CPDFDoc::countPages() {
  CDocLock lock(m_lock);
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
  CDocLock lock(m_lock);
  std::set<tPDFObjID> visited;
  return walkPageNode(node, &visited);
}

int CPDFDoc::walkPageNode(const tPDFObjID& node, std::set<tPDFObjID>* visited) {
  const CXRefEntry* entry = xrefEntry(pdfObjectNumber(node));
  // Kids naming free or unset objects are skipped.
  if (!entry || (entry->m_type != 'n' && entry->m_type != 'o')) return 1;
  CNesting nesting(this);
  if (!nesting.allowed() || !visited->insert(node).second || !gotoObject(node)) return 0;
  int found = 0;
  if (!findDictEntry(getPos(), "Kids", &found)) return 0;
  // A leaf is any node without Kids, whatever its Type.
  if (!found) {
    m_pages.push_back(node);
    return 1;
  }
  if (!startsWith("[", 1, &found)) return 0;
  if (found) return walkKids(visited);
  return followReference([&] { return startsWith("[", 1, &found) && found && walkKids(visited); });
}

int CPDFDoc::walkKids(std::set<tPDFObjID>* visited) {
  for (int found = 0;;) {
    if (!startsWith("]", 1, &found)) return 0;
    if (found) return 1;
    tPDFObjID kid = 0;
    if (!readObjectID(&kid, nullptr)) return 0;
    const CPDFPos back = getPos();
    if (!walkPageNode(kid, visited) || !setPos(back)) return 0;
  }
}

int CPDFDoc::getInheritableInfo(const tPDFObjID& page, CPDFInheritableInfo* info) {
  CDocLock lock(m_lock);
  if (info->m_mediaBoxGiven && info->m_cropBoxGiven && info->m_rotateGiven) return 1;
  const CPDFPos back = getPos();
  tPageAttributesRefCon state{info, true, false, 0};
  std::set<tPDFObjID> visited;
  int result = 1;
  for (tPDFObjID node = page; node != 0 && result;) {
    // A Parent chain that loops or runs deeper than any tree is refused.
    if (!visited.insert(node).second || visited.size() > kMaxNesting) {
      result = 0;
      break;
    }
    state.parent = 0;
    result = gotoObject(node) && parseDictionary(readPageAttributesProc, &state);
    state.isStart = false;
    node = state.parent;
    if (info->m_mediaBoxGiven && info->m_cropBoxGiven && info->m_rotateGiven) break;
  }
  if (!state.userUnitGiven) info->m_userUnit = 1.0;
  setPos(back);
  return result && info->m_mediaBoxGiven;
}
