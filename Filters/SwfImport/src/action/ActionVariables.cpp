// Variable lookup by name and by slash path.

#include "action/ActionVariables.h"

#include "action/ActionContext.h"
#include "action/ActionObject.h"
#include "player/MemoryIO.h"
#include "player/Player.h"

#include <cstring>

namespace {

// The object a path starts at; *path is moved past a leading '/'.
_ddActionObject* startOf(_ddActionContext* context, char** path) {
  if (**path != '/') return context->target;
  ++*path;
  return ddPlayer_getRootClip(context->player);
}

_ddActionValue lookUp(_ddActionContext* context, _ddActionObject* object, const char* name) {
  return ddActionObject_getProperty(context, object, name, context->player->actionClasses);
}

// The lookup of one path part, cut at *separator and restored.
_ddActionValue lookUpPart(_ddActionContext* context, _ddActionObject* object, char* part,
                          char* separator) {
  char kept = *separator;
  *separator = '\0';
  _ddActionValue value = lookUp(context, object, part);
  *separator = kept;
  return value;
}

_ddActionValue lastPart(_ddActionContext* context, _ddActionObject* current, char* part) {
  char* colon = std::strchr(part, ':');
  if (colon != nullptr && colon != part) {
    _ddActionValue owner = lookUpPart(context, current, part, colon);
    if (!ddActionValue_isObject(owner)) return owner;
    return lookUp(context, ddActionValue_peekObject(owner), colon + 1);
  }
  if (*part == ':') ++part;
  return lookUp(context, current, part);
}

}  // namespace

_ddActionValue getSlashPath(_ddActionContext* context, char* path) {
  char* part = path;
  _ddActionObject* current = startOf(context, &part);
  _ddActionValue running = dd_newActionValue_object(current);
  while (*part != '\0' && current != nullptr) {
    char* slash = std::strchr(part, '/');
    if (slash == nullptr) return lastPart(context, current, part);
    running = lookUpPart(context, current, part, slash);
    if (ddActionValue_isObject(running)) current = ddActionValue_peekObject(running);
    part = slash + 1;
  }
  return running;
}

void setSlashPath(_ddActionContext* context, char* path, _ddActionValue value) {
  if (path == nullptr) return;
  _ddPlayer* player = context->player;
  _MemoryIO* io = player->memoryIO;
  char* part = path;
  _ddActionObject* current = startOf(context, &part);
  if (*part != '\0' && current != nullptr) {
    for (char* slash; (slash = std::strchr(part, '/')) != nullptr; part = slash + 1) {
      *slash = '\0';
      _ddActionValue found = lookUp(context, current, part);
      if (ddActionValue_isObject(found)) current = ddActionValue_peekObject(found);
    }
    char* colon = std::strchr(part, ':');
    if (colon == nullptr) {
      io->warningFunc("setSlashPath found no :");
    } else {
      _ddActionObject* owner = ddActionObject_retain(current);
      if (colon != part) {
        *colon = '\0';
        ddActionObject_release(owner);
        owner = ddActionValue_getObjectValue(lookUp(context, current, part), player);
      }
      if (owner != nullptr)
        ddActionObject_setProperty(context, owner, io->loggedStrdup(colon + 1, io), value,
                                   player->actionClasses);
      ddActionObject_release(owner);
    }
  }
  io->loggedFree(path, io);
}

_ddActionValue ddActionContext_getVariable(_ddActionContext* context, char* name) {
  if (name == nullptr) return ddUndefValue;
  if (std::strpbrk(name, "/:") != nullptr) return getSlashPath(context, name);
  _ddActionValue value = lookUp(context, context->target, name);
  if (value.type != ACTIONVAL_UNDEF) return value;
  return lookUp(context, context->player->globalObject, name);
}
