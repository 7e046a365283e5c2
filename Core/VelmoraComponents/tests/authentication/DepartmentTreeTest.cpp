// The department tree through the user administration sink
// (AuthenticationManagerServer.h) over a real users catalog: the tree read
// as department packs, the replacement of the whole tree by a user
// administrator (renames in place, new departments, departments left out),
// and packs refused before anything is written.

#include <optional>

#include "authentication/SinkTestSupport.h"

namespace {

// A department pack: 'Name' unless null, 'ID  ' unless absent, and 'Kids'
// when there are any.
struct tDepartment {
  // Null leaves the name key out of the pack, while "" writes it with an empty text; the steps "no
  // name" and "an empty name" rest on that difference.
  const char* name;
  std::optional<int> id;
  std::vector<tDepartment> kids;
};

// Builds the pack depth first: the recursive call leaves isRoot at its default, so only the
// outermost pack goes without name and ID, even if its department has them set.
CInterfacePtr<IPack> packOf(const tDepartment& department, bool isRoot = false) {
  CInterfacePtr<IPack> pack = recordPack();
  if (!isRoot && department.name) pack->putString(kauthDepartmentNameKey, CXString(department.name));
  // Presence is tested, not the value: Milan's -1 below is written as an ID, while Centre's {}
  // leaves the key out.
  if (!isRoot && department.id) pack->putLong(kauthDepartmentIDKey, *department.id);
  // A department without sub-departments gets no 'Kids' key rather than an empty list, the same
  // form that textOf demands of a pack it reads.
  if (!department.kids.empty()) {
    CInterfacePtr<IPack> kids = listPack();
    for (const tDepartment& kid : department.kids) kids->appendPack(packOf(kid));
    pack->putPack(kauthDepartmentKidsKey, kids);
  }
  return pack;
}

// A root pack of the departments.
CInterfacePtr<IPack> rootOf(const std::vector<tDepartment>& departments) {
  // An empty vector gives a pack without a single key, which as a save stands for a tree without
  // departments.
  return packOf({nullptr, {}, departments}, true);
}

// Trees are compared as one line of text, so that a single comparison covers names, IDs, nesting
// and the order of siblings.
class DepartmentTreeTest : public SinkTest {
 protected:
  // A department pack as text: "name#id{kids}" in the pack's order, the
  // keys of each checked.
  static std::string textOf(IPack* pack, bool isRoot) {
    std::vector<std::string> keys = keysOf(pack);
    std::string text;
    if (!isRoot) {
      CXString name;
      int id = 0;
      EXPECT_EQ(kcomSuccess, pack->getString(kauthDepartmentNameKey, &name));
      EXPECT_EQ(kcomSuccess, pack->getLong(kauthDepartmentIDKey, &id));
      text = utf8Of(name) + "#" + std::to_string(id);
    }
    int hasKids = 0;
    pack->hasKey(kauthDepartmentKidsKey, &hasKids);
    // A root may hold 'Kids' and nothing else, so 1 key or 0; a department holds name and ID, so 2
    // keys, or 3 with 'Kids'. An additional key in the reply fails here.
    EXPECT_EQ(isRoot ? (hasKids ? 1u : 0u) : (hasKids ? 3u : 2u), keys.size()) << text;
    if (!hasKids) return text;
    CInterfacePtr<IPack> kids = subPack(pack, kauthDepartmentKidsKey);
    unsigned count = 0;
    kids->countItems(&count);
    EXPECT_NE(0u, count) << "an empty 'Kids' of " << text;
    std::string inner;
    for (unsigned index = 0; index < count; ++index) {
      CInterfacePtr<IPack> kid;
      kids->getIndPack(index, &kid);
      // The separator goes before each kid but the first: kids North (6) and South (7) of Paris
      // (5) give "North#6 South#7", and the caller gets "Paris#5{North#6 South#7}".
      inner += (inner.empty() ? "" : " ") + textOf(kid, false);
    }
    return isRoot ? inner : text + "{" + inner + "}";
  }
  // The tree as `login` reads it; "<error N>" when the read fails.
  std::string treeAs(CAuthenticationManagerServer* sink, const char* login) {
    std::string text;
    as(login, [&] {
      const tOutcome read = ask(sink, kauthGetDepartments, nullptr);
      // A failed read becomes text as well, so a caller can expect a refusal with the same
      // comparison as a tree.
      text = read.result ? textOf(read.reply, true) : "<error " + std::to_string(read.error) + ">";
    });
    return text;
  }
  static std::string named(const char* name, int id) { return std::string(name) + "#" + std::to_string(id); }
};

// All parts run on one catalog and each starts from the tree that the part before it left, so
// their order matters.
TEST_F(DepartmentTreeTest, TheTreeIsReadAndReplacedAsDepartmentPacks) {
  run([&] {
    bind();
    category("$Roles");
    tHeardSink heard;
    heard.sink = newSink();
    // This read has to come before scene(), after which the tree holds departments.
    EXPECT_EQ("", treeAs(heard.sink.get(), "Admin")) << "an empty tree is a root pack without 'Kids'";
    scene();
    hear(&heard);
    CAuthenticationManagerServer* const sink = heard.sink.get();
    RecordingTarget& target = heard.target;
    const int docks = idOf("$Configuration:$Departments:Paris:North:Docks");
    const int south = idOf("$Configuration:$Departments:Paris:South");
    // With the IDs 10 to 14 in the order of appearance this is "Paris#10{North#11{Docks#12}
    // South#13} Rome#14".
    const std::string start = named("Paris", paris) + "{" + named("North", north) + "{" + named("Docks", docks) + "} " +
                              named("South", south) + "} " + named("Rome", rome);
    EXPECT_EQ(start, treeAs(sink, "boss"));
    EXPECT_EQ(start, treeAs(sink, "paris")) << "a department administrator reads the whole tree";
    EXPECT_EQ(start, treeAs(sink, "rome"));
    userWithRole("plain", "Plain", {"$BrowseUsers"});
    EXPECT_EQ("<error " + std::to_string(kuaErrNoAdministrationRights) + ">", treeAs(sink, "plain"));

    // Unlike 99999 below, these two are IDs of existing categories, but outside the departments'
    // tree.
    const int roles = idOf("$Roles");
    const int parisAdmins = idOf("$Roles:ParisAdmins");
    struct tStep {
      const char* what;
      const char* login;
      std::vector<tDepartment> tree;
      unsigned error;     // 0: saved
      std::string after;  // the tree read back; empty: unchanged
    };
    // Sent by "paris" and by "boss" alike, so the refusal of the first step comes from the login
    // and not from the pack.
    const std::vector<tDepartment> present = {
        {"Paris", paris, {{"North", north, {{"Docks", docks, {}}}}, {"South", south, {}}}}, {"Rome", rome, {}}};
    // The first eight steps are refused and leave the tree alone; the last three are saved and
    // build on each other, which is why the last one already names Lutetia. A step added between
    // them must start from the tree at that point.
    const tStep steps[] = {
        {"a department administrator's save", "paris", present, unsigned(kuaErrNotPermitted), ""},
        {"the ID of $Roles", "boss", {{"Paris", paris, {}}, {"Gone", roles, {}}}, unsigned(kuaErrNoSuchRole), ""},
        {"the ID of a role", "boss", {{"Paris", paris, {{"Team", parisAdmins, {}}}}}, unsigned(kuaErrNoSuchRole), ""},
        {"a department moved", "boss", {{"Paris", paris, {{"Rome", rome, {}}}}}, unsigned(kuaErrNoSuchRole), ""},
        {"a department below a new one",
         "boss",
         {{"New", {}, {{"North", north, {}}}}, {"Paris", paris, {}}},
         unsigned(kuaErrNoSuchRole),
         ""},
        {"an ID of no category", "boss", {{"Paris", paris, {}}, {"Ghost", 99999, {}}}, unsigned(kuaErrNoSuchRole), ""},
        {"an empty name", "boss", {{"Paris", paris, {}}, {"", rome, {}}}, unsigned(kuaErrNoSuchRole), ""},
        {"no name", "boss", {{"Paris", paris, {{nullptr, {}, {}}}}}, unsigned(kuaErrNoSuchRole), ""},
        {"the same tree", "boss", present, 0, start},
        {"a rename in place",
         "boss",
         {{"Lutetia", paris, {{"North", north, {{"Docks", docks, {}}}}, {"South", south, {}}}}, {"Rome", rome, {}}},
         0,
         named("Lutetia", paris) + "{" + named("North", north) + "{" + named("Docks", docks) + "} " +
             named("South", south) + "} " + named("Rome", rome)},
        // South takes the name of North, which the pack leaves out.
        {"a sibling's name",
         "boss",
         {{"Lutetia", paris, {{"North", south, {}}}}, {"Rome", rome, {}}},
         0,
         named("Lutetia", paris) + "{" + named("North", south) + "} " + named("Rome", rome)},
    };
    for (const tStep& step : steps) {
      const std::string before = treeAs(sink, "boss");
      // Drops what earlier steps announced, so that received() below holds the messages of this
      // save alone.
      heard.clear();
      as(step.login, [&] {
        const tOutcome saved = ask(sink, kauthSetDepartments, rootOf(step.tree));
        EXPECT_EQ(step.error ? 0 : 1, saved.result) << step.what;
        EXPECT_EQ(step.error, saved.error) << step.what;
      });
      // Most refused packs also leave out departments that exist, such as North below Paris, so a
      // save that wrote part of its pack before failing would show here as a changed tree.
      EXPECT_EQ(step.after.empty() ? before : step.after, treeAs(sink, "boss")) << step.what;
      // A save is announced exactly once, even when the tree stays the same, and a refused one not
      // at all.
      EXPECT_EQ(step.error ? std::vector<unsigned>{} : std::vector<unsigned>{kauthDepartmentStructureChanged},
                target.received())
          << step.what;
    }
    // The path is compared with the old ID because the rename must keep the category; a new one
    // under the same name would have another ID.
    EXPECT_EQ(paris, idOf("$Configuration:$Departments:Lutetia")) << "the tree finds it by its new name";
    // The department permission names the renamed department still.
    as("paris", [&] {
      int isUserAdministrator = 1;
      tDepartmentMap readWrite, readOnly;
      ASSERT_EQ(1, sink->checkConsistency(&isUserAdministrator, &readWrite, &readOnly, nullptr, nullptr));
      CXString name;
      EXPECT_EQ(1, readWrite.get(paris, &name));
      EXPECT_EQ("Lutetia", utf8Of(name));
      // The map is asked by ID: the department now called North is the former South, so the old
      // North's ID must be missing.
      EXPECT_FALSE(readWrite.contains(north)) << "North went with Docks";
      EXPECT_FALSE(readWrite.contains(docks));
    });

    // New departments come with their sub-departments.
    as("boss", [&] {
      EXPECT_EQ(1, ask(sink, kauthSetDepartments,
                       rootOf({{"Lutetia", paris, {}}, {"Milan", -1, {{"Centre", {}, {}}}}, {"Rome", rome, {}}}))
                       .result);
    });
    const int milan = idOf("$Configuration:$Departments:Milan");
    const int centre = idOf("$Configuration:$Departments:Milan:Centre");
    EXPECT_EQ(named("Lutetia", paris) + " " + named("Milan", milan) + "{" + named("Centre", centre) + "} " +
                  named("Rome", rome),
              treeAs(sink, "boss"));
    CStdVector<CXString> names;
    ASSERT_EQ(1, CAuthenticationManagerServer::getSubCategoryNames(category("$Configuration:$Departments"), &names));
    // Lutetia, Milan and Rome; a second Milan would make it 4.
    EXPECT_EQ(3u, names.size()) << "Milan is made once";

    // A root pack without 'Kids' leaves no department.
    as("boss", [&] { EXPECT_EQ(1, ask(sink, kauthSetDepartments, rootOf({})).result); });
    EXPECT_EQ("", treeAs(sink, "Admin"));

    // Without the departments' root the tree reads empty and cannot be
    // saved.
    ASSERT_EQ(1, category("$Configuration:$Departments")->deleteItem());
    as("boss", [&] {
      const tOutcome read = ask(sink, kauthGetDepartments, nullptr);
      ASSERT_EQ(1, read.result) << read.error;
      // Starts at a value other than 0, so that the check below passes only if countItems really
      // wrote the count.
      unsigned count = 9;
      read.reply->countItems(&count);
      EXPECT_EQ(0u, count);
      // The pack holds one new department without an ID, so no unknown ID can be the cause of this
      // refusal.
      EXPECT_EQ(0, ask(sink, kauthSetDepartments, rootOf({{"Paris", {}, {}}})).result);
    });
  });
}

}  // namespace
