package com.orvan.velmora.db.trigger;

import com.orvan.velmora.GUID;
import com.orvan.velmora.Server;
import com.orvan.velmora.utils.JPack;

/**
 * The trigger test's stand-in for the Java trigger classes: it records the arguments of its last
 * call, and throws a RuntimeException of `failure` while that is set.
 */
public final class TriggerManager {
  public static int calls;
  public static Server server;
  public static JPack info;
  public static int conditionType;
  public static JPack condition;
  public static GUID actionID;
  public static JPack actionData;
  public static JPack recordData;
  public static String failure;

  private TriggerManager() {}

  public static void performAction(Server server, JPack info, int conditionType, JPack condition, GUID actionID,
      JPack actionData, JPack recordData) {
    ++calls;
    TriggerManager.server = server;
    TriggerManager.info = info;
    TriggerManager.conditionType = conditionType;
    TriggerManager.condition = condition;
    TriggerManager.actionID = actionID;
    TriggerManager.actionData = actionData;
    TriggerManager.recordData = recordData;
    if (failure != null) throw new RuntimeException(failure);
  }
}
