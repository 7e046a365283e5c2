// The document reader's embedded documents of a PDF collection (see
// PDFDoc.h): the EmbeddedFiles name tree of the catalog's name dictionary,
// each /Filespec dictionary with its embedded file stream and collection
// item, and the parameters of an embedded file stream.
//
// Every file of the collection is listed, whatever its kind; the
// consumers decide what to do with each. The name tree comes from the
// file: its Kids are walked with a visited set and a bounded depth.

#include "PDFDoc.h"
#include "PDFDocAssetAccess.h"

int CPDFDoc::readFileSpecDict(const CPDFText& key, CPDFDoc* doc, void* refcon, bool*) {
  CFileSpec* fileSpec = static_cast<CFileSpec*>(refcon);
  if (key.equals("FS")) return doc->readName(&fileSpec->m_fs);
  if (key.equals("UF")) return doc->readTextString(&fileSpec->m_uf);
  if (key.equals("CI")) return doc->parseDictionary(readCollectionItemProc, &fileSpec->m_ci);
  if (key.equals("DOS")) return doc->readByteString(true, &fileSpec->m_dos);
  if (key.equals("Mac")) return doc->readByteString(true, &fileSpec->m_mac);
  if (key.equals("Unix")) return doc->readByteString(true, &fileSpec->m_unix);
  if (key.equals("V")) return doc->readBool(&fileSpec->m_volatile);
  if (key.equals("EF")) return doc->parseDictionary(readEmbeddedFileProc, &fileSpec->m_ef);
  return 1;
}

int CPDFDoc::readEmbeddedFileProc(const CPDFText& key, CPDFDoc* doc, void* refcon, bool* more) {
  if (!key.equals("F")) return 1;
  *more = false;
  return doc->readObjectID(&static_cast<CEmbeddedFile*>(refcon)->m_fileObjID, nullptr);
}

int CPDFDoc::readCollectionItemProc(const CPDFText& key, CPDFDoc* doc, void* refcon, bool*) {
  return !key.equals("Index") || doc->readInt(&static_cast<CCollectionItem*>(refcon)->m_index);
}

int CPDFDoc::readEmbeddedFileParamsProc(const CPDFText& key, CPDFDoc* doc, void* refcon, bool*) {
  CEmbeddedFileParams* params = static_cast<CEmbeddedFileParams*>(refcon);
  if (key.equals("CreationDate")) return doc->readDate(&params->m_creationDate);
  if (key.equals("ModDate")) return doc->readDate(&params->m_modDate);
  if (key.equals("Size")) return doc->readInt(&params->m_size);
  return 1;
}

int CPDFDoc::readEmbeddedCollections(const CPDFPos& catalog) {
  CPDFDocLock lock(m_lock);
  int found = 0;
  if (!findDictEntry(catalog, "Collection", &found)) return 0;
  if (!found) return 1;
  CPDFPos names, root;
  if (!findDictEntry(catalog, "Names", &found) || !found || !gotoDictionary(&names)) return 0;
  if (!findDictEntry(names, "EmbeddedFiles", &found) || !found || !gotoDictionary(&root)) return 0;
  std::set<tPDFObjID> visited;
  return readNameTreeNode(root, &visited);
}

int CPDFDoc::gotoDictionary(CPDFPos* dictionary) {
  // The name dictionary and the tree's root are given by reference or,
  // as common writers put them, directly.
  int found = 0;
  if (!startsWith("<<", 0, &found)) return 0;
  tPDFObjID id = 0;
  if (!found && (!readObjectID(&id, nullptr) || !gotoObject(id))) return 0;
  *dictionary = getPos();
  return 1;
}

int CPDFDoc::readNamesOfEmbeddedCollectionsNameTree(const CPDFPos& node) {
  CPDFDocLock lock(m_lock);
  std::set<tPDFObjID> visited;
  return readNameTreeNode(node, &visited);
}

int CPDFDoc::readNameTreeNode(const CPDFPos& node, std::set<tPDFObjID>* visited) {
  CNesting nesting(this);
  int found = 0;
  if (!nesting.allowed() || !findDictEntry(node, "Names", &found)) return 0;
  if (found) {
    // A Names entry that is not an array holds no pairs.
    if (!startsWith("[", 1, &found)) return 0;
    return !found || readNameTreePairs();
  }
  if (!findDictEntry(node, "Kids", &found)) return 0;
  if (!found) return 1;
  return startsWith("[", 1, &found) && found && readNameTreeKids(visited);
}

int CPDFDoc::readNameTreePairs() {
  for (int found = 0;;) {
    if (!startsWith("]", 1, &found)) return 0;
    if (found) return 1;
    CPDFDocEntry entry;
    CFileSpec fileSpec;
    if (!readTextString(&entry.m_name) || !parseDictionary(readFileSpecDict, &fileSpec)) return 0;
    entry.m_streamObjID = fileSpec.m_ef.m_fileObjID;
    entry.m_index = fileSpec.m_ci.m_index;
    m_documents.push_back(entry);
  }
}

int CPDFDoc::readNameTreeKids(std::set<tPDFObjID>* visited) {
  for (int found = 0;;) {
    if (!startsWith("]", 1, &found)) return 0;
    if (found) return 1;
    tPDFObjID kid = 0;
    // A kid met before makes the tree loop.
    if (!readObjectID(&kid, nullptr) || !visited->insert(kid).second) return 0;
    const CPDFPos back = getPos();
    if (!gotoObject(kid) || !readNameTreeNode(getPos(), visited) || !setPos(back)) return 0;
  }
}

tResultCode CPDFDoc::getIndPDFDocument(unsigned index, IAssetAccess** out) {
  return CPDFDocAssetAccess::createInstance(this, index, out) ? kcomSuccess : kcomFailure;
}

int CPDFDoc::getIndPDFDocument(unsigned index, CPDFDocEntry* out) const {
  if (index >= m_documents.size()) return 0;
  *out = m_documents[index];
  return 1;
}

int CPDFDoc::readEmbeddedFileParamsDict(const tPDFObjID& id, CEmbeddedFileParams* params) {
  CPDFDocLock lock(m_lock);
  const CPDFPos back = getPos();
  int found = 0;
  const int result =
      gotoObject(id) && findDictEntry(getPos(), "Params", &found) && found && parseDictionary(readEmbeddedFileParamsProc, params);
  return setPos(back) && result;
}
