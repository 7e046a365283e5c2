// Clip script objects on a stage of real clips: a root made as the player
// makes it, sprites placed in it, scripts run on their objects through the
// engine, and the player's frame step and pointer moving the clips.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ActionProgramFixture.h"
#include "MovieTestSupport.h"
#include "PlayerMemory.h"
#include "ShapeDrawing.h"
#include "StageTest.h"
#include "action/Action.h"
#include "action/ActionContext.h"
#include "action/ActionFunction.h"
#include "action/ActionHash.h"
#include "action/ActionMovieClip.h"
#include "display/DisplayList.h"
#include "display/DrawButton.h"
#include "display/DrawClip.h"
#include "movie/Button.h"
#include "movie/Font.h"
#include "movie/MovieClip.h"
#include "movie/TextField.h"
#include "movie/Timeline.h"
#include "player/DrawTextField.h"
#include "player/Player.h"
#include "render/CXform.h"
#include "render/Color.h"
#include "render/UpdateList.h"

// Named, so that the unity batches keep these names apart from those of
// the test files beside this one.
namespace movie_clip_class_test {

enum : uint32_t {
  opEnd = 0x00,
  opTrace = 0x26,
  opGetVariable = 0x1C,
  opSetVariable = 0x1D,
  opGetProperty = 0x22,
  opSetProperty = 0x23,
  opCloneSprite = 0x24,
  opRemoveSprite = 0x25,
  opStartDrag = 0x27,
  opEndDrag = 0x28,
  opNewObject = 0x40,
  opGetMember = 0x4E,
  opSetMember = 0x4F,
  opCallMethod = 0x52,
  opWaitForFrame = 0x8A,
  opGoToLabel = 0x8C,
  opCall = 0x9E,
  opGotoFrame2 = 0x9F,
  opPush = 0xC1,
};

// One instruction: the value is made when the block is built.
struct Op {
  uint32_t op;
  _ddActionValue value = ddNullValue;
  const char* str = nullptr;
  uint8_t byteArg = 0;
};

class ClipObjectTest : public StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    player_.updateList = dd_newUpdateList(io_);
    dd_setActionTraceFunction(
        &player_, [](const char* s, void* data) { static_cast<ClipObjectTest*>(data)->traced_.push_back(s); }, this);
    movie_ = dd_newMovieClip(nullptr, io_);
    ddMovieClip_setFrameCount(movie_, 1);
    ddMovieClip_nextFrame(movie_);
    // A sprite of two frames showing a 10 px square, labelled "two" on its
    // second frame.
    square_ = dd_newShapeCharacter(square(kRed, 0, 0, 10 * kPx, 10 * kPx), io_);
    ddMovieClip_addCharacter(movie_, 1, square_);
    sprite_ = dd_newMovieClip(ddMovieClip_getCharList(movie_), io_);
    ddMovieClip_setFrameCount(sprite_, 2);
    ddTimeline_placeCharacter(sprite_->timeline, square_, 1, ddIdentityMatrix, ddEmptyCXform, -1, -1);
    ddMovieClip_nextFrame(sprite_);
    ddMovieClip_addFrameLabel(sprite_, "two");
    ddMovieClip_nextFrame(sprite_);
    ddMovieClip_addCharacter(movie_, 2, &sprite_->parent);
    ddMovieClip_addLibrarySymbol(movie_, 2, "Box");
    root_ = ddMovieClip_makeRootClip(&player_, movie_, 0);
    player_.root = root_;
  }

  void TearDown() override {
    dd_destroyDrawClip(root_);
    dd_destroyMovieClip(movie_, io_);
    dd_destroyUpdateList(player_.updateList);
    StageTest::TearDown();
  }

  // A sprite instance in the root at depth, its bounds computed.
  _ddDrawClip* placeSprite(const char* name, int depth) {
    _ddDrawable* d = ddDrawClip_addDisplayItem(&player_, root_, &sprite_->parent, depth, name, -1);
    EXPECT_NE(d, nullptr);
    auto* clip = reinterpret_cast<_ddDrawClip*>(d);
    ddDrawClip_step(&player_, clip);
    updatePass();
    return clip;
  }

  void updatePass() {
    ddUpdateList_clear(player_.updateList);
    ddDrawClip_getUpdateList(root_, player_.updateList, ddIdentityMatrix);
  }

  _ddAction* block(const std::vector<Op>& ops) {
    _ddAction* action = dd_newAction(io_);
    for (const Op& op : ops) {
      _ddActionOpcode* opcode = ddAction_newOpcode(action, io_);
      opcode->op = op.op;
      opcode->value = op.value;
      opcode->str = op.str != nullptr ? io_->loggedStrdup(op.str, io_) : nullptr;
      opcode->byteArg = op.byteArg;
    }
    return action;
  }

  // Runs the code on target and answers the value it leaves on top (owned
  // by the test, described), and how many values lay below it.
  std::string run(_ddActionObject* target, std::vector<Op> ops, int* below = nullptr) {
    ops.push_back({opEnd});
    _ddAction* code = block(ops);
    _ddActionContext* context = dd_newActionContext(&player_, target);
    ddActionContext_setAction(context, code);
    _ddActionValue result = ddActionContext_execute(&player_, &context);
    if (below != nullptr) *below = context != nullptr ? context->stack.count : -1;
    std::string described = describe(result);
    ddActionValue_release(result, io_);
    if (context != nullptr) {
      while (context->stack.count > 0) ddActionValue_release(ddActionContext_popValue(context), io_);
      dd_destroyActionContext(context);
    }
    dd_destroyAction(code, io_);
    return described;
  }

  std::string describe(_ddActionValue v) const {
    if (v.type == ACTIONVAL_OBJECT && v.data.objectValue == root_->actionObject) return "root";
    return action_program::describeValue(v);
  }

  // The number of a described double.
  static double number(const std::string& described) {
    EXPECT_EQ(described.rfind("double ", 0), 0u) << described;
    return std::stod(described.substr(7));
  }

  Op push(const char* s) { return {opPush, dd_newActionValue_string(s, io_)}; }
  static Op push(double x) { return {opPush, dd_newActionValue_double(x)}; }
  static Op pushInt(int32_t n) { return {opPush, dd_newActionValue_int(n)}; }
  static Op pushBool(bool b) { return {opPush, b ? ddTrueValue : ddFalseValue}; }

  // Calls method on the object the variable names, arguments first-first;
  // a GetVariable belongs to the argument it follows.
  std::vector<Op> call(const char* object, const char* method, const std::vector<Op>& args) {
    std::vector<std::vector<Op>> groups;
    for (const Op& op : args) {
      if (op.op == opGetVariable && !groups.empty())
        groups.back().push_back(op);
      else
        groups.push_back({op});
    }
    std::vector<Op> ops;
    for (auto g = groups.rbegin(); g != groups.rend(); ++g) ops.insert(ops.end(), g->begin(), g->end());
    ops.push_back(pushInt(static_cast<int32_t>(groups.size())));
    ops.push_back(push(object));
    ops.push_back({opGetVariable});
    ops.push_back(push(method));
    ops.push_back({opCallMethod});
    return ops;
  }

  std::string get(_ddActionObject* on, const char* name) { return run(on, {push(name), {opGetVariable}}); }
  void set(_ddActionObject* on, const char* name, Op value) { run(on, {push(name), value, {opSetVariable}}); }

  _ddActionObject* rootObject() const { return root_->actionObject; }
  static _ddActionMovieClip* objectOf(const _ddDrawClip* clip) {
    return reinterpret_cast<_ddActionMovieClip*>(clip->actionObject);
  }

  _ddMovieClip* movie_ = nullptr;
  _ddMovieClip* sprite_ = nullptr;
  _ddCharacter* square_ = nullptr;
  _ddDrawClip* root_ = nullptr;
  std::vector<std::string> traced_;
};

TEST_F(ClipObjectTest, TheRootIsNamedForItsLevelAndCarriesTheVersion) {
  EXPECT_EQ(get(rootObject(), "_name"), "'_level0'");
  EXPECT_EQ(get(rootObject(), "$version"), "'MAC 6,0,21,0'");
  EXPECT_EQ(get(rootObject(), "_parent"), "null");
  EXPECT_EQ(get(rootObject(), ".."), "null");
  EXPECT_EQ(get(rootObject(), "_root"), "root");
  EXPECT_EQ(get(rootObject(), "_level0"), "root");
}

TEST_F(ClipObjectTest, APlacedClipIsAPropertyOfItsParentAndReachesTheRoot) {
  _ddDrawClip* ball = placeSprite("ball", 3);
  EXPECT_EQ(run(rootObject(), {push("ball"), {opGetVariable}, push("_name"), {opGetMember}}), "'ball'");
  EXPECT_EQ(get(ball->actionObject, "_parent"), "root");
  EXPECT_EQ(get(ball->actionObject, ".."), "root");
  EXPECT_EQ(get(ball->actionObject, "_root"), "root");
  EXPECT_EQ(get(ball->actionObject, "_level0"), "root");
  EXPECT_EQ(run(rootObject(), call("ball", "toString", {})), "'_level0.ball'");
  _ddDrawClip* unnamed = placeSprite(nullptr, 4);
  EXPECT_STREQ(ddActionMovieClip_getName(objectOf(unnamed)), "instance4");
}

// Each property written through the setter and read back by name and by
// GetProperty number.
TEST_F(ClipObjectTest, PropertiesCrossBetweenScriptAndStageUnits) {
  struct Row {
    const char* name;
    int32_t number;
    Op value;
    double read;
  };
  const Row rows[] = {
      {"_x", 0, push(10.3), 10.2998046875},  {"_y", 1, push(-2.0), -2},
      {"_xscale", 2, push(200.0), 200},      {"_yscale", 3, push(50.0), 50},
      {"_alpha", 6, push(50.0), 128 / 2.55},  // stored as 128 of 255
      {"_visible", 7, pushBool(false), 0},   {"_rotation", 10, push(90.0), 90},
  };
  for (const Row& row : rows) {
    _ddDrawClip* clip = placeSprite("c", 1);
    set(clip->actionObject, row.name, row.value);
    const std::string byName = get(clip->actionObject, row.name);
    const std::string byNumber = run(rootObject(), {push("c"), pushInt(row.number), {opGetProperty}});
    EXPECT_EQ(byName, byNumber) << row.name;
    if (row.number == 7) {
      EXPECT_EQ(byName, "false");
      continue;
    }
    // Six digits as described; the script rotation is kept as a float.
    EXPECT_NEAR(number(byName), row.read, 1e-4) << row.name;
  }
  _ddDrawClip* clip = placeSprite("c", 1);
  EXPECT_EQ(clip->parent.matrix.dx, 0);
  set(clip->actionObject, "_x", push(10.3));
  EXPECT_EQ(clip->parent.matrix.dx, 10547);
  const _ddActionValue x = ddActionMovieClip_getPropertyNum(&player_, clip->actionObject, 0);
  ASSERT_EQ(x.type, ACTIONVAL_DOUBLE);
  EXPECT_DOUBLE_EQ(x.data.doubleValue, 10.2998046875);
}

TEST_F(ClipObjectTest, SizeFrameAndNameReadFromTheClip) {
  _ddDrawClip* clip = placeSprite("box", 1);
  EXPECT_EQ(get(clip->actionObject, "_width"), "double 10");
  EXPECT_EQ(get(clip->actionObject, "_height"), "double 10");
  set(clip->actionObject, "_width", push(100.0));
  updatePass();
  EXPECT_NEAR(number(get(clip->actionObject, "_width")), 100, 0.01);
  EXPECT_EQ(get(clip->actionObject, "_height"), "double 10");
  EXPECT_EQ(get(clip->actionObject, "_totalframes"), "int 2");
  EXPECT_EQ(get(clip->actionObject, "_framesloaded"), "int 2");
  EXPECT_EQ(get(clip->actionObject, "_currentframe"), "int 0");
  const std::pair<int32_t, const char*> numbers[] = {{13, "'box'"}, {5, "int 2"}, {11, "null"}, {14, "null"},
                                                     {19, "null"},  {22, "null"}, {-1, "null"}};
  for (const auto& [number, read] : numbers)
    EXPECT_EQ(run(rootObject(), {push("box"), pushInt(number), {opGetProperty}}), read) << number;
}

TEST_F(ClipObjectTest, OtherNamesBecomePlainProperties) {
  _ddDrawClip* clip = placeSprite("box", 1);
  const char* names[] = {"speed", "_speed", "_name"};
  for (const char* name : names) {
    set(clip->actionObject, name, push(7.0));
    EXPECT_EQ(get(clip->actionObject, name), "double 7") << name;
  }
  // Read-only numbers are not written by SetProperty either.
  run(rootObject(), {push("box"), pushInt(4), push(9.0), {opSetProperty}});
  EXPECT_EQ(ddDrawClip_getCurrentFrame(clip), 0);
}

TEST_F(ClipObjectTest, MouseCoordinatesAreInTheClipsSpace) {
  _ddDrawClip* clip = placeSprite("box", 1);
  set(clip->actionObject, "_x", push(20.0));
  player_.mouseX = 25 * kPx;
  player_.mouseY = 3 * kPx;
  EXPECT_EQ(get(clip->actionObject, "_xmouse"), "double 5");
  EXPECT_EQ(run(rootObject(), {push("box"), pushInt(21), {opGetProperty}}), "double 3");
}

TEST_F(ClipObjectTest, FrameMethodsMoveThePlayhead) {
  _ddDrawClip* clip = placeSprite("box", 1);
  run(rootObject(), call("box", "gotoAndStop", {pushInt(2)}));
  EXPECT_EQ(ddDrawClip_getCurrentFrame(clip), 1);
  run(rootObject(), call("box", "gotoAndStop", {pushInt(1)}));
  EXPECT_EQ(ddDrawClip_getCurrentFrame(clip), 0);
  EXPECT_NE(clip->clipFlags & ddClipStopRequested, 0);
  run(rootObject(), call("box", "gotoAndPlay", {pushInt(2)}));
  EXPECT_EQ(ddDrawClip_getCurrentFrame(clip), 1);
  EXPECT_EQ(clip->clipFlags & ddClipStopRequested, 0);
  run(rootObject(), {push("two"), {opGotoFrame2, ddNullValue, nullptr, 0}});  // on the root: no such label
  EXPECT_EQ(ddDrawClip_getCurrentFrame(root_), 0);
  run(clip->actionObject, {{opGoToLabel, ddNullValue, "0"}});
  EXPECT_EQ(ddDrawClip_getCurrentFrame(clip), 0);
  run(rootObject(), {push("box:two"), {opGotoFrame2, ddNullValue, nullptr, 1}});
  EXPECT_EQ(ddDrawClip_getCurrentFrame(clip), 1);
  EXPECT_EQ(clip->clipFlags & ddClipStopRequested, 0);
}

TEST_F(ClipObjectTest, BoundsAndHitTests) {
  _ddDrawClip* a = placeSprite("a", 1);
  _ddDrawClip* b = placeSprite("b", 2);
  set(b->actionObject, "_x", push(10.0));  // touches a at x = 10
  updatePass();
  EXPECT_EQ(run(rootObject(), call("a", "hitTest", {push("b"), {opGetVariable}})), "true");
  set(b->actionObject, "_x", push(12.0));
  updatePass();
  EXPECT_EQ(run(rootObject(), call("a", "hitTest", {push("b"), {opGetVariable}})), "false");
  EXPECT_EQ(run(rootObject(), call("a", "hitTest", {push(5.0), push(5.0)})), "true");
  EXPECT_EQ(run(rootObject(), call("a", "hitTest", {push(5.0), push(5.0), pushBool(true)})), "true");
  EXPECT_EQ(run(rootObject(), call("a", "hitTest", {push(15.0), push(5.0), pushBool(true)})), "false");
  EXPECT_EQ(run(rootObject(), call("a", "hitTest", {})), "false");
  EXPECT_EQ(run(rootObject(), call("a", "hitTest", {push(1.0)})), "undefined");
  EXPECT_EQ(run(rootObject(), call("a", "getBounds", {})), "object");
  std::vector<Op> bounds = call("b", "getBounds", {});
  bounds.push_back(push("xMax"));
  bounds.push_back({opGetMember});
  EXPECT_DOUBLE_EQ(number(run(rootObject(), bounds)), b->parent.bounds.right / 1024.0);
  set(a->actionObject, "_visible", pushBool(false));
  updatePass();
  EXPECT_EQ(run(rootObject(), call("a", "getBounds", {})), "null");
}

TEST_F(ClipObjectTest, PointsConvertBetweenTheClipAndTheStage) {
  _ddDrawClip* clip = placeSprite("box", 1);
  set(clip->actionObject, "_x", push(20.0));
  set(clip->actionObject, "_xscale", push(200.0));
  run(rootObject(), {push("p"), pushInt(0), push("Object"), {opNewObject}, {opSetVariable}});
  run(rootObject(), {push("p"), {opGetVariable}, push("x"), push(3.0), {opSetMember}});
  run(rootObject(), call("box", "localToGlobal", {push("p"), {opGetVariable}}));
  EXPECT_EQ(run(rootObject(), {push("p"), {opGetVariable}, push("x"), {opGetMember}}), "double 26");
  EXPECT_EQ(run(rootObject(), {push("p"), {opGetVariable}, push("y"), {opGetMember}}), "double 0");
  run(rootObject(), call("box", "globalToLocal", {push("p"), {opGetVariable}}));
  EXPECT_EQ(run(rootObject(), {push("p"), {opGetVariable}, push("x"), {opGetMember}}), "double 3");
}

TEST_F(ClipObjectTest, MethodsOnOtherObjectsAnswerUndefinedAndOnDetachedClipsNull) {
  _ddActionObject* plain = dd_newActionObject(player_.actionClasses, io_);
  _ddActionFunction* method = ddActionObject_getFunctionNamed(rootObject(), "play", player_.actionClasses);
  ASSERT_NE(method, nullptr);
  ddActionHash_addValue(plain->properties, io_->loggedStrdup("play", io_), dd_newActionValue_function(method));
  ddActionObject_release(&method->head);
  EXPECT_EQ(run(plain, {pushInt(0), push("this"), {opGetVariable}, push("play"), {opCallMethod}}), "undefined");
  ddActionObject_release(plain);
  // A clip object made by a script has no clip.
  run(rootObject(), {push("m"), pushInt(0), push("MovieClip"), {opNewObject}, {opSetVariable}});
  EXPECT_EQ(run(rootObject(), call("m", "play", {})), "null");
  EXPECT_EQ(run(rootObject(), call("m", "hitTest", {push(1.0), push(1.0)})), "false");
  EXPECT_EQ(run(rootObject(), {push("m"), pushInt(0), {opGetProperty}}), "undefined");
}

// A plain object that merely inherits from MovieClip has no clip fields to
// read: it answers as an object that is no clip.
TEST_F(ClipObjectTest, APlainObjectWithTheClassAsPrototypeIsNoClip) {
  run(rootObject(), {push("o"), pushInt(0), push("Object"), {opNewObject}, {opSetVariable}});
  run(rootObject(), {push("o"),
                     {opGetVariable},
                     push("__proto__"),
                     push("MovieClip"),
                     {opGetVariable},
                     push("prototype"),
                     {opGetMember},
                     {opSetMember}});
  EXPECT_EQ(run(rootObject(), {push("o"), pushInt(0), {opGetProperty}}), "null");
  run(rootObject(), {push("o"), pushInt(0), push(5.0), {opSetProperty}});
  EXPECT_EQ(run(rootObject(), {push("o"), {opGetVariable}, push("_x"), {opGetMember}}), "undefined");
  EXPECT_EQ(run(rootObject(), call("o", "getBounds", {})), "undefined");
  EXPECT_EQ(run(rootObject(), call("o", "gotoAndStop", {pushInt(1)})), "undefined");
  run(rootObject(), {push("o:0"), {opGotoFrame2, ddNullValue, nullptr, 1}});  // a path to it moves nothing
  EXPECT_EQ(run(rootObject(),
                {push("MovieClip"), {opGetVariable}, push("prototype"), {opGetMember}, push("_x"), {opGetMember}}),
            "undefined");
}

TEST_F(ClipObjectTest, AttachMovieNeedsThreeArgumentsAndAnExportedSymbol) {
  int below = -1;
  EXPECT_EQ(run(rootObject(), call("_root", "attachMovie", {push("Box"), push("b1")}), &below), "null");
  EXPECT_EQ(below, 0);
  EXPECT_EQ(ddDisplayList_drawableAtLevel(root_->displayList, 0), nullptr);
  run(rootObject(), call("_root", "attachMovie", {push("Nothing"), push("n"), pushInt(5)}));
  EXPECT_EQ(ddDisplayList_drawableAtLevel(root_->displayList, 5), nullptr);
  run(rootObject(), call("_root", "attachMovie", {push("box"), push("b2"), pushInt(6)}));
  const _ddDrawable* placed = ddDisplayList_drawableAtLevel(root_->displayList, 6);
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->character, &sprite_->parent);
  EXPECT_EQ(get(rootObject(), "b2"), "object");
}

TEST_F(ClipObjectTest, AttachMovieRunsTheRegisteredClassOnTheNewInstance) {
  // function Box() { trace(this.speed); }
  _ddAction* body = block({push("speed"), {opGetVariable}, {opTrace}});
  _ddActionFunction* ctor = dd_newActionBytecodeFunction(body, 0, nullptr, player_.actionClasses, io_);
  // Box extends MovieClip.
  _ddActionObject* proto = dd_newActionObject(player_.actionClasses, io_);
  ddActionObject_setPrototype(proto, &player_.actionClasses->movieClipClass->head);
  _ddActionValue kind = dd_newActionValue_string("box", io_);
  ddActionHash_addValue(proto->properties, io_->loggedStrdup("kind", io_), kind);  // holds a copy
  ddActionValue_release(kind, io_);
  ddActionFunction_setPrototype(ctor, proto);
  ddActionObject_release(proto);  // the function holds it
  ddMovieClip_registerClass(movie_, "Box", ctor);
  run(rootObject(), {push("init"), pushInt(0), push("Object"), {opNewObject}, {opSetVariable}});
  run(rootObject(), {push("init"), {opGetVariable}, push("speed"), pushInt(4), {opSetMember}});
  run(rootObject(), call("_root", "attachMovie", {push("Box"), push("b"), pushInt(2), push("init"), {opGetVariable}}));
  EXPECT_EQ(traced_, std::vector<std::string>{"4"});
  EXPECT_EQ(run(rootObject(), {push("b"), {opGetVariable}, push("kind"), {opGetMember}}), "'box'");
  EXPECT_EQ(run(rootObject(), call("b", "toString", {})), "'_level0.b'");
  ddMovieClip_registerClass(movie_, "Box", nullptr);
  // The function and its prototype refer to each other.
  ddActionHash_removeValue(proto->properties, "constructor");
  ddActionObject_release(&ctor->head);
}

TEST_F(ClipObjectTest, DuplicatesTakeTheSourcesPlacementAndJoinTheParent) {
  _ddDrawClip* clip = placeSprite("box", 1);
  set(clip->actionObject, "_x", push(12.0));
  run(rootObject(), call("box", "duplicateMovieClip", {push("copy"), pushInt(4)}));
  run(rootObject(), {push("box"), push("clone"), pushInt(5), {opCloneSprite}});
  for (const auto& [depth, name] : {std::pair{4, "copy"}, std::pair{5, "clone"}}) {
    auto* copy = reinterpret_cast<_ddDrawClip*>(ddDisplayList_drawableAtLevel(root_->displayList, depth));
    ASSERT_NE(copy, nullptr) << name;
    EXPECT_EQ(copy->movieClip, sprite_);
    EXPECT_EQ(copy->parent.matrix.dx, 12 * kPx);
    EXPECT_NE(copy->clipFlags & ddClipStarted, 0);
    EXPECT_EQ(get(rootObject(), name), "object");
  }
  // A bare duplicate stands on no display list; a clip object without a
  // clip has none.
  _ddActionMovieClip* bare = ddActionMovieClip_duplicate(&player_, objectOf(clip));
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(ddActionMovieClip_getDrawClip(bare)->movieClip, sprite_);
  EXPECT_EQ(ddActionMovieClip_getDrawClip(bare)->parentClip, nullptr);
  dd_destroyDrawClip(ddActionMovieClip_getDrawClip(bare));
  _ddActionMovieClip* detached = dd_newActionMovieClip(&player_, nullptr);
  EXPECT_EQ(ddActionMovieClip_duplicate(&player_, detached), nullptr);
  ddActionObject_release(&detached->head);
}

TEST_F(ClipObjectTest, AClipThatGoesLeavesItsParentAndItsObjectLoosesTheClip) {
  _ddDrawClip* clip = placeSprite("box", 1);
  _ddActionObject* kept = ddActionObject_retain(clip->actionObject);
  // A newer entry of the same name hides the clip's; only the clip's goes.
  ddActionHash_addValue(rootObject()->properties, io_->loggedStrdup("box", io_), dd_newActionValue_int(1));
  ddDisplayList_removeDrawableAtLevel(&player_, root_->displayList, 1);
  updatePass();
  EXPECT_EQ(get(rootObject(), "box"), "int 1");
  ddActionHash_removeValue(rootObject()->properties, "box");
  EXPECT_EQ(get(rootObject(), "box"), "undefined");
  EXPECT_EQ(ddActionMovieClip_getDrawClip(reinterpret_cast<_ddActionMovieClip*>(kept)), nullptr);
  EXPECT_EQ(get(kept, "_x"), "undefined");
  ddActionObject_release(kept);
  // RemoveSprite unbinds the name only.
  placeSprite("again", 2);
  run(rootObject(), {push("again"), {opRemoveSprite}});
  EXPECT_EQ(get(rootObject(), "again"), "undefined");
  EXPECT_NE(ddDisplayList_drawableAtLevel(root_->displayList, 2), nullptr);
}

TEST_F(ClipObjectTest, TextFieldsAreReadAndWrittenThroughTheirVariableUntilTheyGo) {
  _ddTextField* character = dd_newTextField(io_);
  ASSERT_EQ(ddTextField_setVariableName(character, "score"), 0);
  ddMovieClip_addCharacter(movie_, 9, &character->parent);
  auto* field = reinterpret_cast<_ddDrawTextField*>(
      ddDrawClip_addDisplayItem(&player_, root_, &character->parent, 3, nullptr, -1));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->parentClip, root_);
  EXPECT_STREQ(field->variableName, "score");
  EXPECT_EQ(get(rootObject(), "score"), "''");
  set(rootObject(), "score", pushInt(42));
  EXPECT_STREQ(ddDrawTextField_getText(field), "42");
  EXPECT_EQ(get(rootObject(), "score"), "'42'");
  ddDisplayList_removeDrawableAtLevel(&player_, root_->displayList, 3);
  updatePass();
  EXPECT_EQ(get(rootObject(), "score"), "undefined");
}

// Fields of the root, showing the letter A as one glyph per character.
class FieldVariableTest : public ClipObjectTest {
 protected:
  // Bound under variable when the definition names one.
  _ddDrawTextField* placeField(const char* variable, const char* text) {
    _ddFont* font = dd_newFont(10, io_);
    ddFont_addGlyph(font, square(kRed, 0, 0, kPx, kPx), 0);
    ddFont_setGlyphAdvance(font, 0, 700);
    ddFont_addCharCode(font, 0, 'A');
    ddMovieClip_addCharacter(movie_, 10, &font->parent);
    _ddTextField* character = dd_newTextField(io_);
    character->font = font;
    character->height = kPx;
    if (variable != nullptr) {
      EXPECT_EQ(ddTextField_setVariableName(character, variable), 0);
    }
    ddTextField_setInitialText(character, text);
    ddMovieClip_addCharacter(movie_, 9, &character->parent);
    return reinterpret_cast<_ddDrawTextField*>(
        ddDrawClip_addDisplayItem(&player_, root_, &character->parent, 3, nullptr, -1));
  }
};

TEST_F(FieldVariableTest, AFieldShowsItsVariablesStringsFromTheNextUpdatePassOnInACopyOfItsOwn) {
  _ddDrawTextField* field = placeField(nullptr, "start");
  ASSERT_NE(field, nullptr);
  ASSERT_EQ(ddDrawTextField_setVariableName(field, "greeting"), 0);
  updatePass();
  EXPECT_STREQ(ddDrawTextField_getText(field), "start") << "an undefined variable leaves the text";
  struct Row {
    Op value;
    const char* shown;
  };
  // Each value replaces the one before, whose string is freed then: the
  // field must hold a copy of it until the next pass.
  const Row rows[] = {
      {push("AA"), "AA"},  {pushInt(5), "AA"}, {pushBool(true), "AA"}, {push(2.5), "AA"},
      {push("AAA"), "AAA"}, {push(""), ""},      {push("A"), "A"},
  };
  std::string before = "start";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.shown);
    set(rootObject(), "greeting", row.value);
    EXPECT_EQ(ddDrawTextField_getText(field), before) << "read at the update pass only";
    updatePass();
    EXPECT_STREQ(ddDrawTextField_getText(field), row.shown);
    EXPECT_EQ(field->nGlyphs, static_cast<int>(std::string(row.shown).size()));
    const _ddActionValue held = ddActionHash_findValue(rootObject()->properties, "greeting");
    if (held.type == ACTIONVAL_STRING) {
      EXPECT_NE(held.data.stringValue, ddDrawTextField_getText(field));
    }
    before = row.shown;
  }
  set(rootObject(), "greeting", push("AA"));
  EXPECT_STREQ(ddDrawTextField_getText(field), "A");
}

TEST_F(FieldVariableTest, AFieldBoundUnderItsVariableReadsItsOwnTextAndKeepsItsGlyphs) {
  _ddDrawTextField* field = placeField("score", "AA");
  ASSERT_NE(field, nullptr);
  updatePass();
  ASSERT_EQ(field->nGlyphs, 2);
  _ddShapeInstance* const* glyphs = field->glyphInstances;
  const char* text = ddDrawTextField_getText(field);
  updatePass();
  updatePass();
  EXPECT_STREQ(ddDrawTextField_getText(field), "AA");
  EXPECT_EQ(ddDrawTextField_getText(field), text) << "the same text is not replaced";
  EXPECT_EQ(field->glyphInstances, glyphs) << "nor laid out again";
  set(rootObject(), "score", push("AAA"));
  updatePass();
  EXPECT_STREQ(ddDrawTextField_getText(field), "AAA");
  EXPECT_EQ(field->nGlyphs, 3);
  EXPECT_EQ(get(rootObject(), "score"), "'AAA'");
}

TEST_F(FieldVariableTest, AFieldWhoseClipHasNoScriptObjectKeepsItsText) {
  _ddDrawTextField* field = placeField(nullptr, "AA");
  ASSERT_NE(field, nullptr);
  ASSERT_EQ(ddDrawTextField_setVariableName(field, "greeting"), 0);
  set(rootObject(), "greeting", push("A"));
  // A clip whose script object could not be made.
  _ddDrawClip bare{};
  bare.player = &player_;
  ddDrawTextField_setParentClip(field, &bare);
  ddDrawTextField_getUpdateList(field, player_.updateList, ddIdentityMatrix);
  EXPECT_STREQ(ddDrawTextField_getText(field), "AA");
  ddDrawTextField_setParentClip(field, root_);
  updatePass();
  EXPECT_STREQ(ddDrawTextField_getText(field), "A");
}

TEST_F(ClipObjectTest, AClipThatGoesTakesItsListenersWithIt) {
  _ddTimelineItem* item =
      ddTimeline_placeCharacter(movie_->timeline, &sprite_->parent, 1, ddIdentityMatrix, ddEmptyCXform, -1, -1);
  _ddAction* enter = block({push("enter frame"), {opTrace}});  // placements share it, none owns it
  item->eventActions[1] = enter;
  ddPlayer_step(&player_);
  ASSERT_NE(player_.eventHandlers.enterFrameHandlers, nullptr);
  ddPlayer_step(&player_);
  EXPECT_EQ(traced_, std::vector<std::string>{"enter frame"});
  ddDisplayList_removeDrawableAtLevel(&player_, root_->displayList, 1);
  updatePass();
  EXPECT_EQ(player_.eventHandlers.enterFrameHandlers, nullptr);
  item->eventActions[1] = nullptr;
  dd_destroyAction(enter, io_);
}

// A placed sprite plays on its own: its frames' code runs for its object as
// its playhead comes by.
TEST_F(ClipObjectTest, ANestedClipPlaysAndRunsItsFramesCode) {
  _ddMovieClip* sprite = dd_newMovieClip(ddMovieClip_getCharList(movie_), io_);
  ddMovieClip_setFrameCount(sprite, 2);
  ddTimeline_addAction(sprite->timeline, block({push("_name"), {opGetVariable}, {opTrace}}));
  ddMovieClip_nextFrame(sprite);
  ddMovieClip_nextFrame(sprite);
  ddMovieClip_addCharacter(movie_, 3, &sprite->parent);
  ddTimeline_placeCharacter(movie_->timeline, &sprite->parent, 1, ddIdentityMatrix, ddEmptyCXform, -1, -1)->name =
      io_->loggedStrdup("player", io_);
  for (int frame = 0; frame < 4; ++frame) ddPlayer_step(&player_);
  EXPECT_EQ(traced_, (std::vector<std::string>{"player", "player"}));
  auto* clip = reinterpret_cast<_ddDrawClip*>(ddDisplayList_drawableAtLevel(root_->displayList, 1));
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(ddDrawClip_getCurrentFrame(clip), 1);
}

// Clips' own frame code: "onEnterFrame" of every clip, root first, each step.
TEST_F(ClipObjectTest, EachStepRunsTheClipsOnEnterFrameFromTheRootDown) {
  ddTimeline_placeCharacter(movie_->timeline, &sprite_->parent, 1, ddIdentityMatrix, ddEmptyCXform, -1, -1)->name =
      io_->loggedStrdup("a", io_);
  ddPlayer_step(&player_);  // places "a"
  auto define = [&](_ddActionObject* on, const char* text) {
    _ddAction* body = block({push(text), {opTrace}});
    _ddActionFunction* f = dd_newActionBytecodeFunction(body, 0, nullptr, player_.actionClasses, io_);
    ddActionHash_addValue(on->properties, io_->loggedStrdup("onEnterFrame", io_), dd_newActionValue_function(f));
    ddActionObject_release(&f->head);
  };
  auto* a = reinterpret_cast<_ddDrawClip*>(ddDisplayList_drawableAtLevel(root_->displayList, 1));
  ASSERT_NE(a, nullptr);
  define(a->actionObject, "a");
  define(rootObject(), "root");
  ddPlayer_step(&player_);
  ddPlayer_step(&player_);
  EXPECT_EQ(traced_, (std::vector<std::string>{"root", "a", "root", "a"}));
}

TEST_F(ClipObjectTest, OnEnterFrameCodeMayRemoveItsOwnFunction) {
  // function () { this.onEnterFrame = undefined; trace("once"); }
  _ddAction* body = block({push("this"),
                           {opGetVariable},
                           push("onEnterFrame"),
                           {opPush, ddUndefValue},
                           {opSetMember},
                           push("once"),
                           {opTrace}});
  _ddActionFunction* f = dd_newActionBytecodeFunction(body, 0, nullptr, player_.actionClasses, io_);
  ddActionHash_addValue(rootObject()->properties, io_->loggedStrdup("onEnterFrame", io_),
                        dd_newActionValue_function(f));
  ddActionObject_release(&f->head);
  ddPlayer_step(&player_);
  ddPlayer_step(&player_);
  EXPECT_EQ(traced_, std::vector<std::string>{"once"});
}

TEST_F(ClipObjectTest, CallRunsANamedFramesActionsAtOnce) {
  ddTimeline_addAction(sprite_->timeline, block({push("second frame"), {opTrace}}));
  placeSprite("box", 1);
  run(rootObject(), {push("box:two"), {opCall}});
  run(rootObject(), {push("box:9"), {opCall}});
  run(rootObject(), {push("box:none"), {opCall}});
  EXPECT_EQ(traced_, std::vector<std::string>{"second frame"});
  EXPECT_EQ(playerMemoryLedger().warnings.back(), "Couldn't find frame named 'none'");
}

TEST_F(ClipObjectTest, WaitForFrameSkipsWhileTheFrameIsNotLoaded) {
  _ddDrawClip* clip = placeSprite("box", 1);
  const std::vector<Op> code = {{opWaitForFrame, dd_newActionValue_int(3), nullptr, 2}, push("skipped"), {opTrace}};
  run(clip->actionObject, code);
  EXPECT_EQ(traced_, std::vector<std::string>{});
  run(clip->actionObject, {{opWaitForFrame, dd_newActionValue_int(2), nullptr, 1}, push("ran"), {opTrace}});
  EXPECT_EQ(traced_, std::vector<std::string>{"ran"});
}

TEST_F(ClipObjectTest, StartDragTakesItsBoundsInPixels) {
  _ddDrawClip* clip = placeSprite("box", 1);
  run(rootObject(), call("box", "startDrag", {pushBool(true), push(0.0), push(0.0), push(100.0), push(50.0)}));
  EXPECT_EQ(player_.dragClip, clip);
  EXPECT_TRUE(ddRect_equals(player_.dragRect, dd_makeRect(0, 100 * kPx, 0, 50 * kPx)));
  run(rootObject(), call("box", "stopDrag", {}));
  EXPECT_EQ(player_.dragClip, nullptr);
  // StartDrag: x1, y1, x2, y2, constrain, lock, target; the current target is dragged.
  run(clip->actionObject, {pushInt(1),
                           pushInt(2),
                           pushInt(30),
                           pushInt(40),
                           pushBool(true),
                           pushBool(false),
                           push("ignored"),
                           {opStartDrag}});
  EXPECT_EQ(player_.dragClip, clip);
  EXPECT_TRUE(ddRect_equals(player_.dragRect, dd_makeRect(1 * kPx, 30 * kPx, 2 * kPx, 40 * kPx)));
  run(clip->actionObject, {{opEndDrag}});
  EXPECT_EQ(player_.dragClip, nullptr);
  EXPECT_TRUE(ddRect_isEmpty(player_.dragRect));
}

TEST_F(ClipObjectTest, ADraggedClipFollowsThePointerWithinItsBounds) {
  _ddDrawClip* clip = placeSprite("box", 1);
  set(clip->actionObject, "_xscale", push(200.0));  // a scaled clip keeps pace too
  ddPlayer_doMouseMove(&player_, 5, 5);
  ddPlayer_startDrag(&player_, clip, true, ddInvalidRect);
  EXPECT_EQ(clip->parent.matrix.dx, 5 * kPx);
  EXPECT_EQ(clip->parent.matrix.dy, 5 * kPx);
  ddPlayer_doMouseMove(&player_, 15, 8);
  EXPECT_EQ(clip->parent.matrix.dx, 15 * kPx);
  EXPECT_EQ(clip->parent.matrix.dy, 8 * kPx);
  ddPlayer_startDrag(&player_, clip, false, dd_makeRect(0, 20 * kPx, 0, 10 * kPx));
  ddPlayer_doMouseMove(&player_, 40, 30);
  EXPECT_EQ(clip->parent.matrix.dx, 20 * kPx);
  EXPECT_EQ(clip->parent.matrix.dy, 10 * kPx);
  // A dragged clip that goes ends the drag.
  ddDisplayList_removeDrawableAtLevel(&player_, root_->displayList, 1);
  updatePass();
  EXPECT_EQ(player_.dragClip, nullptr);
  ddPlayer_doMouseMove(&player_, 1, 1);
}

TEST_F(ClipObjectTest, AColorSetsAndReadsItsClipsColourTransform) {
  _ddDrawClip* clip = placeSprite("box", 1);
  run(rootObject(), {push("c"), push("box"), pushInt(1), push("Color"), {opNewObject}, {opSetVariable}});
  run(rootObject(), call("c", "setRGB", {pushInt(0xFF8001)}));
  EXPECT_TRUE(ddCXform_equals(clip->parent.cxform, dd_makeCXform(0, 0, 0, 256, 255, 128, 1, 0)));
  EXPECT_EQ(run(rootObject(), call("c", "getRGB", {})), "int " + std::to_string(0xFF8001));
  // Every term is scaled by 100/256 on the way out and back.
  const std::pair<const char*, const char*> terms[] = {
      {"aa", "int 100"}, {"ra", "int 0"}, {"rb", "int 99"}, {"gb", "int 50"}, {"bb", "int 0"}};
  for (const auto& [name, read] : terms) {
    std::vector<Op> ops = call("c", "getTransform", {});
    ops.push_back(push(name));
    ops.push_back({opGetMember});
    EXPECT_EQ(run(rootObject(), ops), read) << name;
  }
  run(rootObject(), {push("t"), pushInt(0), push("Object"), {opNewObject}, {opSetVariable}});
  run(rootObject(), {push("t"), {opGetVariable}, push("ra"), pushInt(50), {opSetMember}});
  run(rootObject(), {push("t"), {opGetVariable}, push("rb"), pushInt(-100), {opSetMember}});
  run(rootObject(), call("c", "setTransform", {push("t"), {opGetVariable}}));
  EXPECT_TRUE(ddCXform_equals(clip->parent.cxform, dd_makeCXform(128, 0, 0, 0, -256, 0, 0, 0)));
  // Once the clip has gone the Color reads nothing and changes nothing.
  ddDisplayList_removeDrawableAtLevel(&player_, root_->displayList, 1);
  updatePass();
  EXPECT_EQ(run(rootObject(), call("c", "getRGB", {})), "undefined");
  EXPECT_EQ(run(rootObject(), call("c", "setRGB", {pushInt(1)})), "null");
}

// Each allocation of placing a clip refused in turn: the clip is placed
// whole or not at all, and taking it away gives back every block.
TEST_F(ClipObjectTest, PlacingAClipSurvivesEachAllocationFailing) {
  PlayerMemoryLedger& ledger = playerMemoryLedger();
  auto placeAndRemove = [&](unsigned failAt) {
    ledger.failMallocAt = failAt != 0 ? ledger.mallocs + failAt : 0;
    _ddDrawable* d = ddDrawClip_addDisplayItem(&player_, root_, &sprite_->parent, 1, "ball", -1);
    ledger.failMallocAt = 0;
    if (d != nullptr) {
      auto* clip = reinterpret_cast<_ddDrawClip*>(d);
      ddDrawClip_step(&player_, clip);
      EXPECT_NE(clip->actionObject, nullptr) << failAt;
    }
    ddDisplayList_removeDrawableAtLevel(&player_, root_->displayList, 1);
    updatePass();
    ddPlayer_cleanList(&player_, &player_.activeClips);
    return d != nullptr;
  };
  placeAndRemove(0);  // the update list and the lists grow once
  const unsigned before = liveBlocks(io_);
  const unsigned mallocsBefore = ledger.mallocs;
  placeAndRemove(0);
  const unsigned allocations = ledger.mallocs - mallocsBefore;
  ASSERT_GT(allocations, 3u);
  for (unsigned failAt = 1; failAt <= allocations; ++failAt) {
    placeAndRemove(failAt);
    EXPECT_EQ(liveBlocks(io_), before) << "allocation " << failAt << " refused";
    EXPECT_EQ(get(rootObject(), "ball"), "undefined") << failAt;
  }
}

TEST_F(ClipObjectTest, AButtonThatGoesIsNoLongerThePlayersActiveButton) {
  _ddButton* button = dd_newButton(io_);
  ddButton_addCharacter(button, square_, 1, ddIdentityMatrix, ddEmptyCXform, ddButtonStateUp | ddButtonStateHitTest);
  ddMovieClip_addCharacter(movie_, 7, &button->parent);
  ASSERT_NE(ddDrawClip_addDisplayItem(&player_, root_, &button->parent, 2, nullptr, -1), nullptr);
  updatePass();  // the hit list gets its edges
  EXPECT_TRUE(ddPlayer_doMouseMove(&player_, 5, 5));
  ASSERT_NE(player_.activeButton, nullptr);
  ddDisplayList_removeDrawableAtLevel(&player_, root_->displayList, 2);
  updatePass();
  EXPECT_EQ(player_.activeButton, nullptr);
  EXPECT_FALSE(ddPlayer_doMouseMove(&player_, 6, 6));
}

TEST_F(ClipObjectTest, SwapDepthsByNumberAndByClip) {
  _ddDrawClip* a = placeSprite("a", 1);
  _ddDrawClip* b = placeSprite("b", 2);
  run(rootObject(), call("a", "swapDepths", {pushInt(2)}));
  EXPECT_EQ(a->parent.depth, 2);
  EXPECT_EQ(b->parent.depth, 1);
  run(rootObject(), call("a", "swapDepths", {push("b"), {opGetVariable}}));
  EXPECT_EQ(a->parent.depth, 1);
  EXPECT_EQ(b->parent.depth, 2);
}

}  // namespace movie_clip_class_test
