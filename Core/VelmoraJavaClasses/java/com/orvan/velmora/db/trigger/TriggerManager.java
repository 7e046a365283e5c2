package com.orvan.velmora.db.trigger;

import com.orvan.velmora.GUID;
import com.orvan.velmora.Server;
import com.orvan.velmora.utils.JPack;

/**
 * Runs the Java actions of catalog triggers: a worker process of the system that meets a trigger with a Java action
 * hands it to the {@link Action} set with {@link #setAction(Action)}.
 */
public final class TriggerManager {
  /** A trigger's Java action. */
  @FunctionalInterface
  public interface Action {
    /**
     * Performs the action.
     *
     * @param server the worker's server connection
     * @param info the trigger's information
     * @param conditionType the kind of condition that held
     * @param condition the condition
     * @param actionID the action's GUID
     * @param actionData the action's settings
     * @param recordData the record's data
     */
    void perform(Server server, JPack info, int conditionType, JPack condition, GUID actionID, JPack actionData,
        JPack recordData);
  }

  private static volatile Action action;

  private TriggerManager() {}

  /**
   * Sets who performs the Java actions; null for nobody (an action then fails).
   *
   * @param performer the action
   */
  public static void setAction(Action performer) {
    action = performer;
  }

  // Called by the system.
  private static void performAction(Server server, JPack info, int conditionType, JPack condition, GUID actionID,
      JPack actionData, JPack recordData) {
    Action performer = action;
    if (performer == null) throw new IllegalStateException("no Java trigger action is set");
    performer.perform(server, info, conditionType, condition, actionID, actionData, recordData);
  }
}
