// The application's preferences bound to a session: the defaults of a user
// without any, each stored reading, the preview settings by kind and the
// choice of asset-handling set and permission template. Each case starts
// the library, so each runs in a child process of its own.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "session/AppEnvDoubles.h"
#include "CApplicationPreferences.h"
#include "CPreferences.h"
#include "CUtils.h"
#include "ChildProcess.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "support/PackObjects.h"
#include "TestErrors.h"
#include "TestStrings.h"

namespace {

// The clerk's application record holding the groups that `fill` writes,
// and the server's asset-handling sets and permission templates, "Standard"
// and "Locked" the defaults when `withDefaults`.
CInterfacePtr<IPack> treeWith(const std::function<void(IPack* general, IPack* display, IPack* search)>& fill,
                              bool withDefaults = true) {
  CInterfacePtr<IPack> general = newRec();
  CInterfacePtr<IPack> display = newRec();
  CInterfacePtr<IPack> search = newRec();
  fill(general, display, search);
  CInterfacePtr<IPack> record = newRec();
  record->putString("UID "_4cc, CXString(kApplicationIdentifier));
  record->putPack("SOpG"_4cc, general);
  record->putPack("SDis"_4cc, display);
  record->putPack("SSea"_4cc, search);
  CXString path;
  CUtils::getApplicationOptionsPath(CXString(kServerClerkUID), 0, &path);
  CInterfacePtr<IPack> root = newRec();
  CUtils::setOptionsPackByPath(root, path, record);
  for (const auto& [key, name] : {std::pair{"AHST", "Standard"}, std::pair{"PeTL", "Locked"}}) {
    CInterfacePtr<IPack> set = newRec();
    set->putString("SNam"_4cc, CXString(name));
    set->putLong("IDEF"_4cc, withDefaults ? 1 : 0);
    CInterfacePtr<IPack> list = newList();
    list->appendPack(set);
    CUtils::setOptionsPackByPath(root, CXString((std::string("/SSET/") + key).c_str()), list);
  }
  return root;
}

// A session over `tree` and its application preferences.
struct Application : SessionWithEnvironments {
  explicit Application(IPack* tree) : SessionWithEnvironments(tree) {
    CInterfacePtr<CPreferences> entry;
    EXPECT_EQ(1, session->getPreferences(&entry));
    if (entry) {
      EXPECT_EQ(1, entry->getApplicationPreferences(&preferences));
    }
  }
  ~Application() { preferences = nullptr; }

  CInterfacePtr<CApplicationPreferences> preferences;
};

// An integer getter's value.
int read(CApplicationPreferences* p, int (CApplicationPreferences::*get)(int*)) {
  int value = -7;
  EXPECT_EQ(1, (p->*get)(&value));
  return value;
}

TEST(ApplicationPreferences, AUserWithoutAnyGetsTheDefaults) {
  inChildProcess([] {
    // The user has no options at all: the record is made outside the tree.
    CInterfacePtr<IPack> root = newRec();
    Application a(root);
    CApplicationPreferences* const p = a.preferences;
    ASSERT_TRUE(p);
    EXPECT_EQ(0, read(p, &CApplicationPreferences::getMeasurement));
    EXPECT_EQ(1, read(p, &CApplicationPreferences::getShowAutoCatalogingProgress));
    EXPECT_EQ(1, read(p, &CApplicationPreferences::getAlwaysCatalogInFrontmostCollection));
    EXPECT_EQ(1, read(p, &CApplicationPreferences::getSearchKeepSortingPersistant));
    EXPECT_EQ(1, read(p, &CApplicationPreferences::getQuickSearchFindInAllLanguages));
    EXPECT_EQ(0, read(p, &CApplicationPreferences::getUseGridForResizing));
    unsigned light = 0;
    unsigned dark = 0;
    unsigned number = 0;
    unsigned short size = 0;
    EXPECT_EQ(1, p->getTransparencyPattern(&light, &dark));
    EXPECT_EQ(0xFFFFFFu, light);
    EXPECT_EQ(0xCCCCCCu, dark);
    EXPECT_EQ(1, p->getThumbnailTransparencyGridSize(&size));
    EXPECT_EQ(8, size);
    EXPECT_EQ(1, p->getPreviewTransparencyGridSize(&size));
    EXPECT_EQ(8, size);
    EXPECT_EQ(1, p->getSearchFlags(&number));
    EXPECT_EQ(0x1Cu, number);
    EXPECT_EQ(1, p->getSearchThumbnailSimilarityStdDevRange(&number));
    EXPECT_EQ(30u, number);
    EXPECT_EQ(1, p->getSearchThumbnailSimilarityMeanValueRange(&number));
    EXPECT_EQ(10u, number);
    EXPECT_EQ(1, p->getAlarmColor(&number));
    EXPECT_EQ(0xFF0000u, number);
    int a1 = -1, a2 = -1, a3 = -1;
    EXPECT_EQ(1, p->getWhenUpdating(&a1, nullptr, &a3));
    EXPECT_EQ(0, a1);
    EXPECT_EQ(1, a3);
    EXPECT_EQ(-1, a2);
    CStdSet<CXString> fields;
    int isDefault = 0;
    EXPECT_EQ(1, p->getSearchFieldList(&fields, &isDefault));
    EXPECT_EQ(1, isDefault);
    std::set<std::string> expected;
    for (const _GUID* field : {&g_fidRecordName, &g_fidNotes, &g_fidCategories, &g_fidKeywords, &g_fidDocumentText})
      expected.insert(utf8Of(CXString(*field)));
    std::set<std::string> got;
    CStdSet<CXString>::CIterator it;
    fields.iterator(&it);
    for (CXString f; it.next(&f);) got.insert(utf8Of(f));
    EXPECT_EQ(expected, got);
    CXString text("x");
    EXPECT_EQ(1, p->getCheckoutLocation(&text));
    EXPECT_EQ("", utf8Of(text));
  });
}

TEST(ApplicationPreferences, StoredValuesAreReadAsTheirKeysSay) {
  const struct {
    const char* label;
    std::function<void(IPack*, IPack*, IPack*)> fill;
    std::function<int(CApplicationPreferences*)> get;
    int expected;
  } cases[] = {
      {"CACl -1", [](IPack* g, IPack*, IPack*) { g->putLong("CACl"_4cc, -1); },
       [](CApplicationPreferences* p) {
         return read(p, &CApplicationPreferences::getAlwaysCatalogInFrontmostCollection);
       },
       0},
      {"AHSC 5 as a flag", [](IPack* g, IPack*, IPack*) { g->putLong("AHSC"_4cc, 5); },
       [](CApplicationPreferences* p) { return read(p, &CApplicationPreferences::getAssetHandlingSetState); }, 1},
      {"MEAS not an integer", [](IPack* g, IPack*, IPack*) { g->putString("MEAS"_4cc, CXString("cm")); },
       [](CApplicationPreferences* p) { return read(p, &CApplicationPreferences::getMeasurement); }, 0},
      {"PvDs 1", [](IPack*, IPack* d, IPack*) { d->putLong("PvDs"_4cc, 1); },
       [](CApplicationPreferences* p) {
         tPreviewDisplay display = kPreviewDisplayAlternate;
         p->getPreviewDisplay(&display);
         return int(display);
       },
       0},
      {"PvDs 2", [](IPack*, IPack* d, IPack*) { d->putLong("PvDs"_4cc, 2); },
       [](CApplicationPreferences* p) {
         tPreviewDisplay display = kPreviewDisplayDefault;
         p->getPreviewDisplay(&display);
         return int(display);
       },
       2},
      {"THSz low 16 bits", [](IPack*, IPack* d, IPack*) { d->putLong("THSz"_4cc, 0x10010); },
       [](CApplicationPreferences* p) {
         unsigned short size = 0;
         p->getThumbnailTransparencyGridSize(&size);
         return int(size);
       },
       0x10},
      {"CSMa 0", [](IPack*, IPack*, IPack* s) { s->putLong("CSMa"_4cc, 0); },
       [](CApplicationPreferences* p) {
         unsigned flags = 0;
         p->getSearchFlags(&flags);
         return int(flags);
       },
       0x1C},
      {"CSMa 1", [](IPack*, IPack*, IPack* s) { s->putLong("CSMa"_4cc, 1); },
       [](CApplicationPreferences* p) {
         unsigned flags = 0;
         p->getSearchFlags(&flags);
         return int(flags);
       },
       0x0C},
      {"CSFA 1", [](IPack*, IPack*, IPack* s) { s->putLong("CSFA"_4cc, 1); },
       [](CApplicationPreferences* p) {
         unsigned flags = 0;
         p->getSearchFlags(&flags);
         return int(flags);
       },
       0x1E},
      {"CSFB 0 and CSFR unreadable",
       [](IPack*, IPack*, IPack* s) {
         s->putLong("CSFB"_4cc, 0);
         s->putString("CSFR"_4cc, CXString("x"));
       },
       [](CApplicationPreferences* p) {
         unsigned flags = 0;
         p->getSearchFlags(&flags);
         return int(flags);
       },
       0x1C},
      {"PRSC/HIRS",
       [](IPack* g, IPack*, IPack*) {
         CInterfacePtr<IPack> print = newRec();
         print->putLong("HIRS"_4cc, 3);
         g->putPack("PRSC"_4cc, print);
       },
       [](CApplicationPreferences* p) { return read(p, &CApplicationPreferences::getPrintingUseHiRes); }, 1},
  };
  for (const auto& c : cases) {
    inChildProcess([&c] {
      Application a(treeWith(c.fill));
      ASSERT_TRUE(a.preferences) << c.label;
      EXPECT_EQ(c.expected, c.get(a.preferences)) << c.label;
    });
  }
}

TEST(ApplicationPreferences, AStoredFieldListIsUsedEvenWhenEmpty) {
  inChildProcess([] {
    Application a(treeWith([](IPack*, IPack*, IPack* s) { s->putLong("UQuS"_4cc, 1); }));
    CStdSet<CXString> fields;
    int isDefault = 1;
    ASSERT_EQ(1, a.preferences->getSearchFieldList(&fields, &isDefault));
    EXPECT_EQ(0, isDefault);
    EXPECT_EQ(0u, fields.size());
  });
  inChildProcess([] {
    Application a(treeWith([](IPack*, IPack*, IPack* s) {
      s->putLong("UQuS"_4cc, 1);
      CInterfacePtr<IPack> list = newList();
      CInterfacePtr<IPack> field = newRec();
      field->putString("GUID"_4cc, CXString("{field}"));
      list->appendPack(field);
      s->putPack("QuSe"_4cc, list);
    }));
    CStdSet<CXString> fields;
    int isDefault = 1;
    ASSERT_EQ(1, a.preferences->getSearchFieldList(&fields, &isDefault));
    EXPECT_EQ(0, isDefault);
    EXPECT_TRUE(fields.contains(CXString("{field}")));
    EXPECT_EQ(1u, fields.size());
  });
}

TEST(ApplicationPreferences, PreviewSettingsByKind) {
  inChildProcess([] {
    Application a(treeWith([](IPack*, IPack* d, IPack*) {
      d->putLong("PvSz"_4cc, 0);
      d->putLong("PvIS"_4cc, 9);
      d->putLong("PRBg"_4cc, 0);
      d->putLong("HidT"_4cc, 4);
      d->putLong("pvIS"_4cc, 5);
      d->putLong("pRdS"_4cc, 2);
      d->putLong("pESm"_4cc, 3);
      d->putLong("SEPV"_4cc, 0);
    }));
    tPreviewPreferencesRec window;
    ASSERT_EQ(1, a.preferences->getPreviewPreferences(&window));
    EXPECT_EQ(1, window.sizeWindowToContent);
    EXPECT_EQ(1, window.imageSizeMode) << "9 is no size mode";
    EXPECT_EQ(0, window.reduceBig);
    EXPECT_EQ(1, window.hideToolbar);
    EXPECT_EQ(1024, window.rotation);
    EXPECT_EQ(1, window.showEmbeddedPreview);

    tPreviewPreferencesRec view;
    ASSERT_EQ(1, a.preferences->getPreviewViewPreferences(0, &view));
    EXPECT_EQ(0, view.sizeWindowToContent);
    EXPECT_EQ(5, view.imageSizeMode);
    EXPECT_EQ(1, view.enlargeSmall);
    EXPECT_EQ(2, view.rotation) << "'pRdS' in size mode 5";
    EXPECT_EQ(0, view.hideToolbar);
    EXPECT_EQ(0, view.showEmbeddedPreview);
  });
  inChildProcess([] {
    // A value that cannot be read stops the reads after it.
    Application a(treeWith([](IPack*, IPack* d, IPack*) {
      d->putString("FWSm"_4cc, CXString("x"));
      d->putLong("FHSm"_4cc, 1);
      d->putLong("PESm"_4cc, 1);
    }));
    tPreviewPreferencesRec window;
    ASSERT_EQ(1, a.preferences->getPreviewPreferences(&window));
    EXPECT_EQ(1, window.enlargeSmall);
    EXPECT_EQ(0, window.fitHeightSmall);
  });
}

TEST(ApplicationPreferences, TheSetAndTemplateOfACatalogWithTheirFallbacks) {
  const auto choices = [](IPack* g, IPack*, IPack*) {
    CInterfacePtr<IPack> simple = newRec();
    simple->putString("AHSC"_4cc, CXString("Cataloging"));
    simple->putString("AHSA"_4cc, CXString("General"));
    simple->putString("PeTC"_4cc, CXString("Template"));
    simple->putLong("AskC"_4cc, 0);
    g->putPack("AHSS"_4cc, simple);
    CInterfacePtr<IPack> nameless = newRec();
    nameless->putString("AHSC"_4cc, CXString("Nameless"));
    CInterfacePtr<IPack> photos = newRec();
    photos->putString("CNam"_4cc, CXString("Photos"));
    photos->putString("AHSC"_4cc, CXString());
    photos->putString("AHSA"_4cc, CXString("PhotoSet"));
    CInterfacePtr<IPack> perCatalog = newList();
    perCatalog->appendPack(nameless);
    perCatalog->appendPack(photos);
    g->putPack("AHSA"_4cc, perCatalog);
  };
  inChildProcess([choices] {
    Application a(treeWith(choices));
    CApplicationPreferences* const p = a.preferences;
    CXString name;
    const auto text = [&](int ok) { return ok ? utf8Of(name) : std::string("failed"); };
    EXPECT_EQ("Cataloging", text(p->getDefaultAssetHandlingSetNameSimple(1, &name)));
    EXPECT_EQ("General", text(p->getDefaultAssetHandlingSetNameSimple(0, &name)));
    EXPECT_EQ("Template", text(p->getDefaultPermissionTemplateSimple(1, &name)));
    EXPECT_EQ("PhotoSet", text(p->getDefaultAssetHandlingSetNameAdvanced(0, CXString("Photos"), &name)));
    EXPECT_EQ("Standard", text(p->getDefaultAssetHandlingSetNameAdvanced(1, CXString("Photos"), &name)))
        << "an empty choice";
    EXPECT_EQ("Standard", text(p->getDefaultAssetHandlingSetNameAdvanced(1, CXString("photos"), &name)))
        << "catalog names compare exactly";
    EXPECT_EQ("Locked", text(p->getDefaultPermissionTemplateAdvanced(1, CXString("Photos"), &name)));
    int ask = -1;
    EXPECT_EQ(1, p->getAskAssetHandlingSetSimple(&ask));
    EXPECT_EQ(0, ask);
    EXPECT_EQ(1, p->getAskAssetHandlingSetAdvanced(CXString("Photos"), &ask));
    EXPECT_EQ(1, ask);
  });
  inChildProcess([] {
    Application a(treeWith([](IPack*, IPack*, IPack*) {}, false));
    CXString name("x");
    EXPECT_EQ(1, a.preferences->getDefaultAssetHandlingSetNameSimple(1, &name));
    EXPECT_EQ("", utf8Of(name)) << "no default set";
    EXPECT_EQ(0, a.preferences->getDefaultAssetHandlingSetName(&name));
    EXPECT_EQ(1, a.preferences->getDefaultPermissionTemplateAdvanced(0, CXString("Photos"), &name));
    EXPECT_EQ("", utf8Of(name));
    takeError();
  });
}

}  // namespace
