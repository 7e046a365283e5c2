package com.orvan.velmora.cataloger;

import com.orvan.velmora.Item;
import com.orvan.velmora.VelmoraSession;

/**
 * Follows the system's cataloging runs in a process with a user interface: a {@link Listener} set with
 * {@link #setListener(Listener)} hears each run, may cancel it and may veto single items. The listener is called on
 * the cataloging threads, several at once.
 */
public final class CatalogerProgress {
  /** The answer that lets an item be cataloged. */
  public static final int CATALOG = 0;
  /** The answer that counts an item as ignored. */
  public static final int IGNORE = 1;
  /** The answer that drops an item without an event. */
  public static final int DROP = 2;

  /** Hears cataloging runs; each method has the run's identifier first and does nothing unless overridden. */
  public interface Listener {
    /**
     * A run began.
     *
     * @param run the run's identifier, the same for every event of the run
     * @param session the run's session
     * @param handlingSet the asset-handling set the run uses
     */
    default void started(long run, VelmoraSession session, String handlingSet) {}

    /**
     * A run ended.
     *
     * @param run the run's identifier
     */
    default void finished(long run) {}

    /**
     * The counts of a run.
     *
     * @param run the run's identifier
     * @param total the assets counted
     * @param added those added
     * @param updated those updated
     * @param ignored those ignored
     * @param failed those that failed
     */
    default void counting(long run, int total, int added, int updated, int ignored, int failed) {}

    /**
     * Whether the run is to stop.
     *
     * @param run the run's identifier
     * @return whether it is
     */
    default boolean isCanceled(long run) {
      return false;
    }

    /**
     * What becomes of an item whose values are filled in, before it is stored.
     *
     * @param run the run's identifier
     * @param item the item
     * @return {@link #CATALOG}, {@link #IGNORE} or {@link #DROP}
     */
    default int processItem(long run, Item item) {
      return CATALOG;
    }
  }

  private static volatile Listener listener = new Listener() {};

  private CatalogerProgress() {}

  /**
   * Sets who hears the cataloging runs; null for nobody.
   *
   * @param hearer the listener
   */
  public static void setListener(Listener hearer) {
    listener = hearer == null ? new Listener() {} : hearer;
  }

  // ---- Called by the system

  private static void catalogingStarted(long run, VelmoraSession session, String set) {
    listener.started(run, session, set);
  }

  private static void catalogingFinished(long run) {
    listener.finished(run);
  }

  private static void countingAssets(long run, int total, int added, int updated, int ignored, int failed) {
    listener.counting(run, total, added, updated, ignored, failed);
  }

  private static boolean isCanceled(long run) {
    return listener.isCanceled(run);
  }

  private static int processItem(long run, Item item) {
    return listener.processItem(run, item);
  }
}
