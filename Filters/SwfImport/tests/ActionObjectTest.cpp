// Script objects and classes: the property protocol through class hooks,
// prototype chains, lifetimes and destroy hooks, function prototypes and
// the Object and Function classes the engine starts with.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ActionEngineFixture.h"
#include "HostileMovies.h"
#include "MoviePlayer.h"
#include "action/ActionContext.h"
#include "action/ActionFunction.h"
#include "action/ActionHash.h"
#include "action/NativeMethod.h"

namespace {

using ActionObjectTest = ActionEngineTest;

TEST_F(ActionObjectTest, PlainObjectsInheritFromTheObjectClass) {
  _ddActionObject* object = newObject();
  EXPECT_EQ(object->refCount, 1);
  EXPECT_EQ(object->proto, &classes()->objectClass->head);
  EXPECT_EQ(object->objectClass, classes()->objectClass);
  ASSERT_NE(object->properties, nullptr);
  EXPECT_EQ(object->properties->size, 31u);
  EXPECT_TRUE(ddActionObject_isKindOfClass(object, classes()->objectClass));
  EXPECT_FALSE(ddActionObject_isKindOfClass(object, classes()->functionClass));
  EXPECT_FALSE(ddActionObject_isKindOfClass(nullptr, classes()->objectClass));
  // Static class objects ignore retain and release.
  _ddActionObject* objectClass = &classes()->objectClass->head;
  ddActionObject_release(ddActionObject_retain(objectClass));
  ddActionObject_release(objectClass);
  EXPECT_EQ(objectClass->refCount, ddActionStaticRefCount);
  EXPECT_NE(objectClass->properties, nullptr);
  ddActionObject_release(object);
}

TEST_F(ActionObjectTest, ReadsWalkThePrototypeChain) {
  _ddActionObject* base = newObject();
  _ddActionObject* derived = newObject();
  ddActionObject_setPrototype(derived, base);
  EXPECT_EQ(base->refCount, 2);
  ddActionObject_setProperty(nullptr, base, text("shared"), dd_newActionValue_int(1), classes());
  ddActionObject_setProperty(nullptr, derived, text("own"), dd_newActionValue_int(2), classes());
  ddActionObject_setProperty(nullptr, derived, text("hole"), ddUndefValue, classes());
  ddActionObject_setProperty(nullptr, base, text("hole"), dd_newActionValue_int(3), classes());
  _ddActionContext* context = dd_newActionContext(&player, derived);

  struct Case {
    const char* name;
    _ddActionContext* context;
    _ddActionValue expected;
  };
  const Case cases[] = {
      {"own", nullptr, dd_newActionValue_int(2)},
      {"SHARED", nullptr, dd_newActionValue_int(1)},  // from the prototype, any case
      {"hole", nullptr, dd_newActionValue_int(3)},    // an undefined own value falls through
      {"missing", nullptr, ddUndefValue},
      {"__proto__", nullptr, dd_newActionValue_object(base)},
      {"this", nullptr, dd_newActionValue_object(derived)},
      {"_global", context, dd_newActionValue_object(player.globalObject)},
      {"_global", nullptr, ddUndefValue},  // only with a context
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    _ddActionValue found = ddActionObject_getProperty(c.context, derived, c.name, classes());
    ASSERT_EQ(found.type, c.expected.type);
    if (found.type == ACTIONVAL_INTEGER) {
      EXPECT_EQ(found.data.intValue, c.expected.data.intValue);
    }
    if (found.type == ACTIONVAL_OBJECT) {
      EXPECT_EQ(found.data.objectValue, c.expected.data.objectValue);
    }
  }
  EXPECT_EQ(ddActionObject_getProperty(nullptr, nullptr, "own", classes()).type, ACTIONVAL_UNDEF);
  EXPECT_EQ(ddActionObject_getProperty(nullptr, derived, nullptr, classes()).type, ACTIONVAL_UNDEF);
  dd_destroyActionContext(context);
  ddActionObject_release(derived);
  EXPECT_EQ(base->refCount, 1);
  ddActionObject_release(base);
}

TEST_F(ActionObjectTest, SettingProtoReplacesOrClearsThePrototype) {
  _ddActionObject* first = newObject();
  _ddActionObject* second = newObject();
  _ddActionObject* object = newObject();
  ddActionObject_setPrototype(object, first);
  ddActionObject_release(first);  // the object holds the only reference now
  unsigned withFirst = liveBlocks();
  ddActionObject_setProperty(nullptr, object, text("__PROTO__"), dd_newActionValue_object(second),
                             classes());
  EXPECT_EQ(object->proto, second);
  EXPECT_EQ(second->refCount, 2);
  EXPECT_LT(liveBlocks(), withFirst);  // the first prototype was destroyed
  ddActionObject_setProperty(nullptr, object, text("__proto__"), dd_newActionValue_int(1),
                             classes());
  EXPECT_EQ(object->proto, nullptr);
  EXPECT_EQ(second->refCount, 1);
  EXPECT_EQ(object->properties->count, 0);
  ddActionObject_release(second);
  ddActionObject_release(object);
}

int g_destroyed = 0;
int32_t g_protoCountInHook = 0;

void countingDestroy(_ddActionObject* object) {
  ++g_destroyed;
  g_protoCountInHook = object->proto != nullptr ? object->proto->refCount : -99;
}

_ddActionValue answerSeven(_ddActionContext*, _ddActionObject*, const char*, _ddActionClasses*) {
  return dd_newActionValue_int(7);
}

TEST_F(ActionObjectTest, APrototypeThatWouldCloseACycleIsRefused) {
  _ddActionObject* a = newObject();
  _ddActionObject* b = newObject();
  ddActionObject_setPrototype(a, b);
  ASSERT_EQ(a->proto, b);
  const struct {
    const char* what;
    _ddActionObject* object;
    _ddActionObject* proto;
  } cases[] = {{"b onto a", b, a}, {"a onto itself", a, a}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    _ddActionObject* const before = c.object->proto;
    const int32_t count = c.proto->refCount;
    ddActionObject_setPrototype(c.object, c.proto);
    EXPECT_EQ(c.object->proto, before);
    ddActionObject_setProperty(nullptr, c.object, text("__proto__"), dd_newActionValue_object(c.proto), classes());
    EXPECT_EQ(c.object->proto, before) << "through __proto__";
    EXPECT_EQ(c.proto->refCount, count) << "no reference kept";
    EXPECT_EQ(ddActionObject_getProperty(nullptr, c.object, "x", classes()).type, ACTIONVAL_UNDEF);
  }
  ddActionObject_release(a);
  ddActionObject_release(b);
}

TEST_F(ActionObjectTest, NoChainGrowsPastItsBoundAndNoWalkGoesFurther) {
  std::vector<_ddActionObject*> chain = {newObject()};
  ddActionObject_setProperty(nullptr, chain[0], text("deep"), dd_newActionValue_int(5), classes());
  for (int i = 1; i <= ddMaxPrototypeLinks + 5; ++i) {
    chain.push_back(newObject());
    ddActionObject_setPrototype(chain[i], chain[i - 1]);
  }
  // chain[k] is k links from chain[0] and one more from the Object class:
  // chain[999] ends a chain of 1,000 links, the longest there may be.
  const int longest = ddMaxPrototypeLinks - 1;
  EXPECT_EQ(chain[longest]->proto, chain[longest - 1]);
  EXPECT_EQ(chain[longest + 1]->proto, &classes()->objectClass->head) << "a link past the bound is refused";
  EXPECT_EQ(ddActionObject_getProperty(nullptr, chain[longest], "deep", classes()).data.intValue, 5);

  // A cycle no setter makes, closed by hand: every walk ends.
  _ddActionObject* a = chain[1];
  _ddActionObject* const saved = chain[0]->proto;
  chain[0]->proto = a;
  EXPECT_FALSE(ddActionObject_isKindOfClass(a, classes()->functionClass));
  EXPECT_EQ(ddActionObject_getProperty_default(nullptr, a, "missing", classes()).type, ACTIONVAL_UNDEF);
  EXPECT_FALSE(ddActionObject_canTakePrototype(chain[2], a));
  chain[0]->proto = saved;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) ddActionObject_release(*it);
}

std::vector<std::string> g_cycleTraces;

// The movie's code makes a and b each other's prototype and reads a.x: the
// read ends, within the one instruction the engine's step budget cannot
// cut short.
TEST(PrototypeCycleMovie, EndsWithTheSecondLinkRefused) {
  const Bytes movie = prototypeCycleMovie();
  MoviePlayer player = playerOf(movie);
  ASSERT_NE(player, nullptr);
  g_cycleTraces.clear();
  dd_setActionTraceFunction(
      player.get(), [](const char* s, void*) { g_cycleTraces.emplace_back(s); }, nullptr);
  ddPlayer_step(player.get());
  ddPlayer_step(player.get());
  EXPECT_EQ(g_cycleTraces, (std::vector<std::string>{"undefined", "true"})) << "a.x, then a.__proto__ == b";
}

TEST_F(ActionObjectTest, ClassHooksAreFoundThroughTheChainAndCached) {
  _ddActionClass* base = dd_newActionClass(classes(), io);
  base->destroyMethod = countingDestroy;
  base->instanceGetProperty = answerSeven;
  _ddActionClass* derived = dd_newActionClass(classes(), io);
  ddActionClass_setSuperclass(derived, base);
  EXPECT_EQ(derived->head.objectClass, classes()->classClass);

  _ddActionObject* keeper = newObject();
  _ddActionObject* object = newObject();
  ddActionObject_setClass(object, derived);
  EXPECT_EQ(object->proto, &derived->head);
  EXPECT_TRUE(ddActionObject_isKindOfClass(object, base));
  EXPECT_EQ(ddActionValue_getIntValue(ddActionObject_getProperty(nullptr, object, "x", classes())), 7);
  EXPECT_EQ(object->getPropertyMethod, &answerSeven);
  // The cache outlives a change of prototype.
  ddActionObject_setPrototype(object, keeper);
  EXPECT_EQ(ddActionValue_getIntValue(ddActionObject_getProperty(nullptr, object, "x", classes())), 7);
  // The setter, not asked for before, is searched along the chain as it is now.
  EXPECT_EQ(ddActionObject_cacheSetPropertyMethod(object, classes()),
            &ddActionObject_setProperty_default);

  g_destroyed = 0;
  ddActionObject_release(object);
  // The hook ran first, while the prototype was still held.
  EXPECT_EQ(g_destroyed, 1);
  EXPECT_EQ(g_protoCountInHook, 2);
  EXPECT_EQ(keeper->refCount, 1);
  ddActionObject_release(keeper);
  dd_destroyStaticActionObject(&derived->head);
  dd_destroyStaticActionObject(&base->head);
}

TEST_F(ActionObjectTest, NativeMethodsAreReadOnlyPermanentAndHidden) {
  _ddActionObject* object = newObject();
  ddActionObject_addNativeMethod(object, text("run"), ddActionNative_doesNothing<0>, 0, classes(), io);
  ddActionObject_setProperty(nullptr, object, text("run"), dd_newActionValue_int(1), classes());
  ddActionHash_removeValue(object->properties, "run");
  _ddActionFunction* run = ddActionObject_getFunctionNamed(object, "RUN", classes());
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->kind, ACTIONFUNC_NATIVE);
  EXPECT_EQ(run->head.refCount, 2);  // the table's and ours
  ddActionObject_release(&run->head);
  ddActionObject_setProperty(nullptr, object, text("plain"), dd_newActionValue_int(1), classes());
  EXPECT_EQ(ddActionObject_getFunctionNamed(object, "plain", classes()), nullptr);

  _ddActionObject* copy = newObject();
  ddActionObject_copyProperties(copy, object);
  EXPECT_EQ(copy->properties->count, 2);
  ddActionHash_removeValue(copy->properties, "run");  // the flags came along
  EXPECT_EQ(copy->properties->count, 2);
  ddActionObject_release(copy);
  ddActionObject_release(object);
}

TEST_F(ActionObjectTest, FunctionPrototypesCarryTheirConstructor) {
  _ddActionFunction* function =
      dd_newActionNativeFunction(ddActionNative_doesNothing<0>, 0, classes(), io);
  EXPECT_EQ(function->head.objectClass, classes()->functionClass);
  _ddActionValue prototype =
      ddActionObject_getProperty(nullptr, &function->head, "Prototype", classes());
  ASSERT_EQ(prototype.type, ACTIONVAL_OBJECT);
  _ddActionObject* made = prototype.data.objectValue;
  EXPECT_EQ(made, function->prototypeObject);
  _ddActionValue constructor = ddActionHash_findValue(made->properties, "constructor");
  ASSERT_EQ(constructor.type, ACTIONVAL_FUNCTION);
  EXPECT_EQ(constructor.data.functionValue, function);
  ddActionHash_removeValue(made->properties, "constructor");  // not permanent
  EXPECT_EQ(made->properties->count, 0);

  // A replacement prototype gets no constructor entry.
  _ddActionObject* replacement = newObject();
  ddActionObject_setProperty(nullptr, &function->head, text("prototype"),
                             dd_newActionValue_object(replacement), classes());
  EXPECT_EQ(function->prototypeObject, replacement);
  EXPECT_EQ(replacement->refCount, 2);
  EXPECT_EQ(replacement->properties->count, 0);
  ddActionObject_release(replacement);

  // A first prototype set from outside gets one.
  _ddActionFunction* other =
      dd_newActionNativeFunction(ddActionNative_doesNothing<0>, 0, classes(), io);
  _ddActionObject* first = newObject();
  ddActionFunction_setPrototype(other, first);
  EXPECT_EQ(ddActionHash_findValue(first->properties, "constructor").data.functionValue, other);
  ddActionObject_release(first);
  ddActionObject_release(&other->head);
  ddActionObject_release(&function->head);
}

TEST_F(ActionObjectTest, DestroyingAScriptFunctionFreesItsCode) {
  unsigned before = liveBlocks();
  _ddAction* body = dd_newAction(io);
  add(body, 0xC1, string("kept by the body"));
  char** names = static_cast<char**>(io->loggedMalloc(2 * sizeof(char*), io));
  names[0] = text("a");
  names[1] = text("b");
  _ddActionFunction* function = dd_newActionBytecodeFunction(body, 2, names, classes(), io);
  EXPECT_EQ(ddActionFunction_getBytecodeAction(function), body);
  EXPECT_EQ(function->needsArguments, 0);
  ddActionFunction_setNeedsArgumentsArray(function);
  EXPECT_EQ(function->needsArguments, 1);
  ddActionObject_release(&function->head);
  EXPECT_EQ(liveBlocks(), before);
  EXPECT_EQ(ddActionFunction_getBytecodeAction(nullptr), nullptr);
}

TEST_F(ActionObjectTest, EngineStartMakesTheObjectAndFunctionClasses) {
  _ddActionClasses* c = classes();
  EXPECT_EQ(c->objectClass->head.objectClass, c->classClass);
  EXPECT_EQ(c->objectClass->head.proto, nullptr);
  EXPECT_EQ(c->classClass->head.objectClass, c->classClass);
  EXPECT_EQ(c->classClass->head.proto, &c->objectClass->head);
  EXPECT_EQ(c->functionClass->head.proto, &c->objectClass->head);

  _ddActionValue objectFunction = ddActionHash_findValue(player.globalObject->properties, "Object");
  ASSERT_EQ(objectFunction.type, ACTIONVAL_FUNCTION);
  EXPECT_EQ(objectFunction.data.functionValue->prototypeObject, nullptr);
  _ddActionValue functionFunction =
      ddActionHash_findValue(player.globalObject->properties, "Function");
  ASSERT_EQ(functionFunction.type, ACTIONVAL_FUNCTION);
  EXPECT_EQ(functionFunction.data.functionValue->prototypeObject, &c->functionClass->head);

  // Every object reaches the Object methods, every function the Function
  // methods; registerClass sits on the Object function only.
  _ddActionObject* object = newObject();
  for (const char* name : {"addProperty", "watch", "unwatch"})
    EXPECT_EQ(ddActionObject_getProperty(nullptr, object, name, c).type, ACTIONVAL_FUNCTION) << name;
  EXPECT_EQ(ddActionObject_getProperty(nullptr, object, "registerClass", c).type, ACTIONVAL_UNDEF);
  _ddActionObject* objectHead = &objectFunction.data.functionValue->head;
  for (const char* name : {"call", "apply", "registerClass", "watch"})
    EXPECT_EQ(ddActionObject_getProperty(nullptr, objectHead, name, c).type, ACTIONVAL_FUNCTION)
        << name;
  ddActionObject_release(object);
}

}  // namespace
