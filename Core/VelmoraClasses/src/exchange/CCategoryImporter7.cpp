// Keyword lines of the exchange files (CImporter7.h): the file's category
// tree rebuilt in the catalog, line by line, and its related categories
// resolved at the end.

#include <cstdlib>

#include "CCatalog.h"
#include "CCategoryItemCollection.h"
#include "CFieldDefinition.h"
#include "CImporter7.h"
#include "CItem.h"
#include "CLayout.h"
#include "FieldIdentifiers.h"
#include "IQuery.h"
#include "ModuleIdentity.h"
#include "exchange/ExchangeFormat.h"
#include "oiuTime.h"
#include "ommMemory.h"
#include "session/ComponentResult.h"
#include "uerErrors.h"

namespace {

// Kinds of category a line can ask for.
constexpr int kOrdinary = 0;
constexpr int kRelated = 4;
constexpr int kDirectory = 8;
constexpr int kPathDirectory = 24;
constexpr int kURLDirectory = 40;
constexpr int kType64 = 64;

// Appended to the name of a related category whose original the file
// never held.
constexpr unsigned kOriginalMissingText = 32824;
constexpr double kProgressInterval = 0.2;

}  // namespace

// What the lines of one run carry over: the kind, paths and numbers keep
// their last value from line to line.
struct CCategoryImporter7::tRun {
  CStdMap<int, int> mapped;
  CStdMap<int, int> pending;
  CXString name, folderPath, urlPath;
  int type = -1, volume = -1, directory = -1;
  int namesReused = 0;
  double lastProgress = 0;
  int canceled = 0;
};

struct CCategoryImporter7::tLine {
  int fileID = 0;
  int parent = -1;
  int original = -1;
  // More tokens than the columns, the IDs and the original.
  int tooLong = 0;
};

int CCategoryImporter7::initialize(IDataStream* stream, CCategoryItemCollection* categories, int progress) {
  m_categories = categories;
  CInterfacePtr<CCatalog> catalog;
  return categories->getCatalog(&catalog) && catalog->getKeepCategoryNamesUnique(&m_keepNamesUnique) &&
         CImporter7::initialize(stream, categories, progress);
}

int CCategoryImporter7::importCategories() {
  tRun run;
  for (int end = 0; !end && !run.canceled;) {
    tLine line;
    int id = 0;
    if (!readLine(&run, &line)) return 0;
    if (!run.name.isEmpty()) {
      if (!reportProgress(&run, 0) || !findOrCreate(&run, line, &id) || !run.mapped.put(line.fileID, id)) return 0;
      if (line.tooLong) return uerNoError(exchange::kMalformedFile);
      if (!setColumnValues(id)) return 0;
    }
    if (!isEndOfStream(&end)) return 0;
  }
  if (!reportProgress(&run, 1) || !resolveAliasCategories(run.mapped, &run.pending)) return 0;
  return run.namesReused ? uerNoError(exchange::kNamesReused) : 1;
}

int CCategoryImporter7::readLine(tRun* run, tLine* line) {
  int last = 0;
  // Reads the next token; `decoded` receives its text when not null, `number`
  // its leading number when not null.
  const auto next = [&](CXString* decoded, int* number) {
    char* token = nullptr;
    int read = readToken(&token, &last);
    if (read && decoded) read = tokenToString(token, decoded);
    if (read && number) *number = int(std::atol(token));
    ommSetHdlLock(m_token, 0);
    return read;
  };
  for (unsigned i = 0; i < m_columns.size() && !last; ++i) {
    tField* column = nullptr;
    if (!m_columns.get(i, &column)) return 0;
    column->hasValue = 0;
    const _GUID& uid = column->fileUID;
    int read = 0;
    if (uid == g_fidCategoryParentID) {
      read = next(nullptr, &line->parent);
    } else if (uid == g_fidCategoryOriginalID) {
      read = next(nullptr, &line->original);
    } else if (uid == g_fidCategoryName) {
      read = next(&run->name, nullptr);
    } else if (uid == g_fidCategoryWinFolderPath) {
      read = next(&run->folderPath, nullptr);
    } else if (uid == g_fidCategoryURLFolderPath) {
      read = next(&run->urlPath, nullptr);
    } else if (uid == g_fidCategoryMacVolumeID) {
      read = next(nullptr, &run->volume);
    } else if (uid == g_fidCategoryMacDirectoryID) {
      read = next(nullptr, &run->directory);
    } else if (uid == g_fidCategoryType) {
      read = next(nullptr, &run->type);
    } else {
      read = next(&column->value, nullptr);
      column->hasValue = 1;
    }
    if (!read) return 0;
  }
  if (!next(nullptr, &line->fileID)) return 0;
  if ((line->parent == -1 || !last) && !next(nullptr, &line->parent)) return 0;
  if (run->type == kRelated && (line->original == -1 || !last) && !next(nullptr, &line->original)) return 0;
  // A parent the file has not described yet leaves the category at the top.
  if (line->parent != 0 && !run->mapped.get(line->parent, &line->parent)) line->parent = 0;
  line->tooLong = !last;
  return 1;
}

int CCategoryImporter7::findOrCreate(tRun* run, const tLine& line, int* id) {
  CStdVector<int> found;
  if (!m_categories->getCategoryTreeItemIDsByName(line.parent, kQueryFindEqual, kStringCompareIgnoreCase, run->name,
                                                  &found)) {
    return 0;
  }
  if (found.isEmpty() && m_keepNamesUnique) {
    if (!m_categories->getCategoryTreeItemIDsByName(-1, kQueryFindEqual, kStringCompareIgnoreCase, run->name,
                                                    &found)) {
      return 0;
    }
    if (!found.isEmpty()) run->namesReused = 1;
  }
  if (!found.isEmpty()) return found.get(0, id);
  if (run->mapped.get(line.fileID, id)) return 1;
  CInterfacePtr<CCategoryItem> parent, created;
  return m_categories->getCategoryItemByID(line.parent, &parent) &&
         createCategory(run, line, parent, &created) && created->getID(nullptr, id);
}

int CCategoryImporter7::createCategory(tRun* run, const tLine& line, CCategoryItem* parent, CCategoryItem** created) {
  switch (run->type) {
    case kOrdinary:
      return parent->createCategoryItem(run->name, created);
    case kRelated: {
      int originalID = 0;
      if (run->mapped.get(line.original, &originalID)) {
        CInterfacePtr<CCategoryItem> original;
        return m_categories->getCategoryItemByID(originalID, &original) &&
               parent->createRelatedCategoryItem(original, run->name, created);
      }
      int id = 0;
      return parent->createCategoryItem(run->name, created) && (*created)->getID(nullptr, &id) &&
             run->pending.put(id, line.original);
    }
    case kDirectory:
      return parent->createDirectoryCategoryItem(run->volume, run->directory, run->name, created);
    case kPathDirectory:
      return parent->createPathDirectoryCategoryItem(run->folderPath, run->name, created);
    case kURLDirectory:
      return parent->createURLDirectoryCategoryItem(run->urlPath, run->name, created);
    case kType64:
      return parent->createCategoryItem(run->name, created) && (*created)->setInt32Value(g_fidCategoryType, kType64) &&
             (*created)->save();
    default:
      return uerNoError(exchange::kMalformedFile);
  }
}

int CCategoryImporter7::setColumnValues(int id) {
  CInterfacePtr<CCategoryItem> category;
  if (!m_categories->getCategoryItemByID(id, &category)) return 0;
  for (unsigned i = 0; i < m_columns.size(); ++i) {
    tField* column = nullptr;
    if (!m_columns.get(i, &column)) return 0;
    if (!column->resolved || !column->hasValue) continue;
    CInterfacePtr<CFieldDefinition> definition;
    u32 type = 0;
    if (!m_layout->getFieldDefinition(column->fieldUID, &definition) || !definition->getFieldType(&type)) return 0;
    // A value its text cannot give leaves the field as it is.
    setFieldValueFromString(category, column->fieldUID, type, column->value);
  }
  return category->save();
}

int CCategoryImporter7::reportProgress(tRun* run, int always) {
  if (!m_progress) return 1;
  const double now = oiuCurrentPreciseTime();
  if (!always && now - run->lastProgress <= kProgressInterval) return 1;
  run->lastProgress = now;
  u64 position = 0;
  if (!succeeded(m_stream->getPos(&position)) || !succeeded(m_progress->setValue(position))) return 0;
  if (always) return 1;
  return succeeded(m_progress->setString(run->name)) && succeeded(m_progress->getCanceled(&run->canceled));
}

int CCategoryImporter7::resolveAliasCategories(const CStdMap<int, int>& mapped, CStdMap<int, int>* pending) {
  CStdSet<int> placeholders;
  if (!pending->getKeys(&placeholders)) return 0;
  CStdSet<int>::CIterator it;
  if (!placeholders.iterator(&it)) return 0;
  int id = 0;
  while (it.next(&id)) {
    int originalFileID = 0, originalID = 0;
    if (!pending->get(id, &originalFileID) || !mapped.get(originalFileID, &originalID)) continue;
    CInterfacePtr<CCategoryItem> category;
    if (!m_categories->getCategoryItemByID(id, &category) || !category->setInt32Value(g_fidCategoryType, kRelated) ||
        !category->setInt32Value(g_fidCategoryOriginalID, originalID) || !category->save() ||
        !pending->remove(id, nullptr)) {
      return 0;
    }
  }
  if (pending->isEmpty()) return 1;
  CXString mark;
  mark.loadRsrc(getModuleRsrcFile(), kOriginalMissingText, getModuleDefaultLanguage());
  if (!pending->getKeys(&placeholders) || !placeholders.iterator(&it)) return 0;
  while (it.next(&id)) {
    CInterfacePtr<CCategoryItem> category;
    CXString name;
    if (!m_categories->getCategoryItemByID(id, &category) || !category->getStringValue(g_fidCategoryName, &name)) {
      return 0;
    }
    if (!category->setStringValue(g_fidCategoryName, name + " " + mark) || !category->save()) return 0;
  }
  return 1;
}
