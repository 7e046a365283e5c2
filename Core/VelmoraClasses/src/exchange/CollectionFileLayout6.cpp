// The conversion of an older collection file's window geometry into a
// layout tree (CollectionFileLayout6.h). The source is a file's pack and
// untrusted: any number is accepted as it stands, and the width arithmetic
// runs in 64 bits so that extreme values cannot overflow.

#include "CollectionFileLayout6.h"

#include <climits>
#include <vector>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "comsComponentsFactory.h"
#include "session/ComponentResult.h"

namespace {

// The class codes stay unsigned here; createLayoutPack casts them to int because it stores them
// with putLong under 'Clss'.
constexpr u32 kSplitterClass = "Splt"_4cc;
constexpr u32 kCategoryViewClass = "CTVC"_4cc;
constexpr u32 kRecordViewClass = "MRVC"_4cc;
// The 'Vert' argument that leaves the key out.
constexpr int kNoVertical = -1;

// readPane splits one signed number into these two members: 210 becomes width 210 and shown 1,
// -210 becomes width 210 and shown 0. A hidden pane therefore keeps the width its view is built
// with.
struct tPane {
  int width;
  int shown;
};

// The geometry of one window: one of the two key sets.
struct tWindowSet {
  int left;
  int top;
  int width;
  int height;
  tPane categories;
  tPane records;
  // Passed on exactly as read; unlike the state, no range is enforced.
  int view;
  // Already in the new numbering, because readState subtracts one before the value gets here.
  int state;
};

// The initializers are the defaults of the conversion: a key missing from the source leaves its
// member as it is here. Each window set has its own geometry, view and state, while the members
// after them are read once and serve whichever window is built.
struct tLayoutInfoC6 {
  // The values follow the member order of tWindowSet. The default panes need 210 + 460 = 670 of
  // 800, so fitPanes leaves them alone.
  tWindowSet first{10, 10, 800, 450, {210, 1}, {460, 1}, 2, 0};
  tWindowSet second{10, 10, 800, 450, {210, 0}, {460, 1}, 3, 2};
  CXString selectionName;  // 'SLMN'
  CXString viewState;      // 'VWST'
  int dviv = 150;
  int dviw = 150;
  _GUID sortField{};
  int sortDirection = 0;
  // Tells a sort that was read from the zero values above; createRecordSplitter writes the sort
  // keys only when it is set.
  bool sortGiven = false;
  std::vector<int> columns;  // 'DTCL'
};

// Reads keys that are present; after the first failed read it reads
// nothing more and stays failed.
class CSourceKeys {
 public:
  // Only the pointer is kept and no reference is taken, so the source must outlive this object.
  explicit CSourceKeys(IPack* source) : m_source(source) {}

  bool ok() const { return m_ok; }
  // A hasKey call that fails counts as a missing key and does not set the failed state. After a
  // failed read this returns false, which is what turns the later readers into no-ops.
  bool has(u32 key) {
    int has = 0;
    return m_ok && !comFailed(m_source->hasKey(key, &has)) && has;
  }
  // A missing key is no error: the caller's default stays and ok() stays true.
  void readLong(u32 key, int* value) {
    if (has(key)) m_ok = succeeded(m_source->getLong(key, value));
  }
  void readString(u32 key, CXString* text) {
    if (has(key)) m_ok = succeeded(m_source->getString(key, text));
  }
  // A negative width hides the pane; the absolute value of INT_MIN
  // saturates.
  void readPane(u32 key, tPane* pane) {
    int value = 0;
    // The assignment inside the condition records a failed read. The pane is touched only after a
    // good one, so its default survives otherwise.
    if (!has(key) || !(m_ok = succeeded(m_source->getLong(key, &value)))) return;
    // Zero counts as shown, with width 0.
    pane->shown = value >= 0;
    pane->width = value >= 0 ? value : value == INT_MIN ? INT_MAX : -value;
  }
  // The stored states 1 to 3 are today's 0 to 2; others keep the default.
  void readState(u32 key, int* state) {
    int stored = 0;
    if (!has(key) || !(m_ok = succeeded(m_source->getLong(key, &stored)))) return;
    // A stored 3 becomes 2; a stored 0 or 4 changes nothing and is no error.
    if (stored >= 1 && stored <= 3) *state = stored - 1;
  }
  void readLongArray(u32 key, std::vector<int>* values) {
    if (!has(key)) return;
    unsigned count = 0;
    // The first call passes no buffer and asks only for the count. An empty array ends here as a
    // success without a second call.
    if (!(m_ok = succeeded(m_source->getLongArray(key, nullptr, &count))) || count == 0) return;
    std::vector<int> read(count);
    if (!(m_ok = succeeded(m_source->getLongArray(key, read.data(), &count)))) return;
    // The count is passed again to the filling call, so the vector takes the length that call
    // reported.
    read.resize(count);
    values->insert(values->end(), read.begin(), read.end());
  }
  void readSort(tLayoutInfoC6* info) {
    // The sort needs both keys. One alone is ignored without an error, and sortGiven stays false.
    if (!has("SFLD"_4cc) || !has("SDIR"_4cc)) return;
    m_ok = succeeded(m_source->getGUID("SFLD"_4cc, &info->sortField)) &&
           succeeded(m_source->getLong("SDIR"_4cc, &info->sortDirection));
    // When either read fails, this stays false even though sortField may already have been
    // written.
    info->sortGiven = m_ok;
  }

 private:
  IPack* const m_source;
  bool m_ok = true;
};

// Panes wider together than their window share it one third to two.
void fitPanes(tWindowSet* set) {
  // The sum is taken in 64 bits because two widths near INT_MAX do not fit in an int. The width of
  // a hidden pane counts as well.
  if (int64(set->categories.width) + set->records.width <= set->width) return;
  set->categories.width = int(set->width / 3);
  // Doubling comes before the division, so the rounding loss stays below one unit: a window of 800
  // gives 266 and 533. Doubling could leave the int range, hence the 64 bits.
  set->records.width = int(int64(set->width) * 2 / 3);
}

// The reads are not checked one by one, since CSourceKeys remembers the first failure and the last
// line returns it. The fitting in between may then work on defaults, which does no harm because
// the caller drops the result.
int readLayoutInfo(IPack* source, tLayoutInfoC6* info) {
  CSourceKeys keys(source);
  tWindowSet& first = info->first;
  keys.readLong("POSX"_4cc, &first.left);
  keys.readLong("POSY"_4cc, &first.top);
  keys.readLong("WIDT"_4cc, &first.width);
  keys.readLong("HEIG"_4cc, &first.height);
  keys.readState("VSCM"_4cc, &first.state);
  keys.readString("VWST"_4cc, &info->viewState);
  keys.readPane("CTWD"_4cc, &first.categories);
  keys.readPane("RCWD"_4cc, &first.records);
  keys.readLong("VIEW"_4cc, &first.view);
  keys.readString("SLMN"_4cc, &info->selectionName);
  keys.readLong("DVIV"_4cc, &info->dviv);
  keys.readLong("DVIW"_4cc, &info->dviw);
  keys.readLongArray("DTCL"_4cc, &info->columns);
  keys.readSort(info);
  // Must follow the reads of 'WIDT', 'CTWD' and 'RCWD', as it compares all three. With a window of
  // 600 and panes of 210 and 460, the panes become 200 and 400.
  fitPanes(&first);
  // When the source hides both panes, both come back, so that the root splitter of this window has
  // something to hold.
  if (!first.categories.shown && !first.records.shown) first.categories.shown = first.records.shown = 1;

  // The second window has its own keys for geometry, panes, view and state. The selection, view
  // state, columns and sort read above are not read again for it.
  tWindowSet& second = info->second;
  keys.readLong("PPOX"_4cc, &second.left);
  keys.readLong("PPOY"_4cc, &second.top);
  keys.readLong("PPNW"_4cc, &second.width);
  keys.readLong("PPNH"_4cc, &second.height);
  keys.readPane("PCTW"_4cc, &second.categories);
  keys.readPane("PRCW"_4cc, &second.records);
  keys.readLong("PVIE"_4cc, &second.view);
  keys.readState("PSCM"_4cc, &second.state);
  fitPanes(&second);
  // The second window never shows the category pane on its own.
  if (!second.categories.shown && !second.records.shown) second.records.shown = 1;
  return keys.ok() ? 1 : 0;
}

// Makes the record pack that views and splitters have in common: class, four edge bindings and
// size. *out is set only after every put has succeeded; on an early return the smart pointer drops
// the unfinished pack.
int createLayoutPack(int width, int height, int vertical, u32 viewClass, int bindLeft, int bindTop, int bindRight,
                     int bindBottom, IPack** out) {
  CInterfacePtr<IPack> pack;
  if (comFailed(createRecPackInstance(&pack)) || comFailed(pack->putLong("Clss"_4cc, int(viewClass))) ||
      comFailed(pack->putBool("BndL"_4cc, bindLeft)) || comFailed(pack->putBool("BndT"_4cc, bindTop)) ||
      comFailed(pack->putBool("BndR"_4cc, bindRight)) || comFailed(pack->putBool("BndB"_4cc, bindBottom)) ||
      comFailed(pack->putLong("Wide"_4cc, width)) || comFailed(pack->putLong("High"_4cc, height)))
    return 0;
  // Splitters pass 0 or 1 and get the key; the category and record views pass kNoVertical and get
  // none.
  if (vertical != kNoVertical && comFailed(pack->putBool("Vert"_4cc, vertical))) return 0;
  *out = pack.detach();
  return 1;
}

// A splitter over the one view `view`.
int createSplitter(IPack* view, int width, int height, int bindLeft, int bindRight, IPack** out) {
  // A splitter keeps its children in a list pack under 'SubV', so even a single view is wrapped in
  // a list. 'Vert' is 1 here and the top and bottom are bound; the caller chooses only the left
  // and right bindings.
  CInterfacePtr<IPack> views;
  CInterfacePtr<IPack> splitter;
  if (comFailed(createListPackInstance(&views)) || comFailed(views->appendPack(view)) ||
      !createLayoutPack(width, height, 1, kSplitterClass, bindLeft, 1, bindRight, 1, &splitter) ||
      comFailed(splitter->putPack("SubV"_4cc, views)))
    return 0;
  *out = splitter.detach();
  return 1;
}

// The view is bound on all four edges inside its splitter, but the splitter itself is bound
// neither left nor right, in contrast to the record splitter.
int createCategorySplitter(const tLayoutInfoC6& info, const tWindowSet& set, IPack** out) {
  CInterfacePtr<IPack> view;
  return createLayoutPack(set.categories.width, set.height, kNoVertical, kCategoryViewClass, 1, 1, 1, 1, &view) &&
         succeeded(view->putString("SLMN"_4cc, info.selectionName)) &&
         createSplitter(view, set.categories.width, set.height, 0, 0, out);
}

// Like the category splitter, but bound left and right as well. The view kind comes from the
// chosen window set, the rest of the view's settings from the shared part of info.
int createRecordSplitter(const tLayoutInfoC6& info, const tWindowSet& set, IPack** out) {
  CInterfacePtr<IPack> view;
  if (!createLayoutPack(set.records.width, set.height, kNoVertical, kRecordViewClass, 1, 1, 1, 1, &view) ||
      comFailed(view->putString("VWST"_4cc, info.viewState)) || comFailed(view->putLong("VIEW"_4cc, set.view)) ||
      comFailed(view->putLong("DVIV"_4cc, info.dviv)))
    return 0;
  // info is const, so the copy supplies a writable buffer for putLongArray. The numbers read from
  // 'DTCL' go out under 'CILW', and an empty list writes no key.
  std::vector<int> columns = info.columns;
  if (!columns.empty() && comFailed(view->putLongArray("CILW"_4cc, columns.data(), unsigned(columns.size()))))
    return 0;
  if (info.sortGiven &&
      (comFailed(view->putGUID("SFLD"_4cc, info.sortField)) || comFailed(view->putLong("SDIR"_4cc, info.sortDirection))))
    return 0;
  return createSplitter(view, set.records.width, set.height, 1, 1, out);
}

// Both panes are built even when hidden; only the root leaves one out.
int createRootView(const tLayoutInfoC6& info, const tWindowSet& set, IPack** out) {
  CInterfacePtr<IPack> categories;
  CInterfacePtr<IPack> records;
  CInterfacePtr<IPack> views;
  CInterfacePtr<IPack> root;
  if (!createCategorySplitter(info, set, &categories) || !createRecordSplitter(info, set, &records) ||
      comFailed(createListPackInstance(&views)))
    return 0;
  // The category pane is appended before the record pane, which fixes their order in 'SubV'.
  // readLayoutInfo has made sure that at least one is shown, so the list is never empty.
  if (set.categories.shown && comFailed(views->appendPack(categories))) return 0;
  if (set.records.shown && comFailed(views->appendPack(records))) return 0;
  // The root splits with 'Vert' 0, while the splitters inside it carry 1.
  if (!createLayoutPack(set.width, set.height, 0, kSplitterClass, 1, 1, 1, 1, &root) ||
      comFailed(root->putPack("SubV"_4cc, views)))
    return 0;
  *out = root.detach();
  return 1;
}

// Wraps the root view in the window record under 'Cont'. The converted state goes to 'St75', while
// 'Stat' is always written as 0.
int createWindow(const tLayoutInfoC6& info, const tWindowSet& set, IPack** out) {
  CInterfacePtr<IPack> root;
  CInterfacePtr<IPack> window;
  if (!createRootView(info, set, &root) || comFailed(createRecPackInstance(&window)) ||
      comFailed(window->putLong("Left"_4cc, set.left)) || comFailed(window->putLong("Topf"_4cc, set.top)) ||
      comFailed(window->putLong("Wide"_4cc, set.width)) || comFailed(window->putLong("High"_4cc, set.height)) ||
      comFailed(window->putLong("St75"_4cc, set.state)) || comFailed(window->putLong("Stat"_4cc, 0)) ||
      comFailed(window->putLong("DVIW"_4cc, info.dviw)) || comFailed(window->putPack("Cont"_4cc, root)))
    return 0;
  *out = window.detach();
  return 1;
}

}  // namespace

// Both window sets are read whichever is asked for, so a failed read in the unused one fails the
// conversion too. On failure *layout is not written.
int create_C6_RecursiveLayoutPack(IPack* source, IPack** layout, int firstLayout) {
  tLayoutInfoC6 info;
  if (!readLayoutInfo(source, &info)) return 0;
  return createWindow(info, firstLayout ? info.first : info.second, layout);
}
