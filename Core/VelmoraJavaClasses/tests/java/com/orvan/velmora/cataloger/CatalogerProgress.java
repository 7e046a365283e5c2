package com.orvan.velmora.cataloger;

import com.orvan.velmora.Item;
import com.orvan.velmora.VelmoraSession;
import java.util.ArrayList;
import java.util.List;

/**
 * The tests' stand-in for the Java API's cataloger progress: every event is recorded as a line
 * ("started run class text", "counting run total added updated ignored failed", "item run class",
 * "canceled? run", "finished run"), the items are kept, and the answers are the test's.
 */
public final class CatalogerProgress {
  private static final List<String> events = new ArrayList<>();
  private static final List<Item> items = new ArrayList<>();

  /** What processItem answers; throwItems makes it throw instead. */
  public static volatile int itemAnswer;
  public static volatile boolean throwItems;
  /** What isCanceled answers; throwCancel makes it throw instead. */
  public static volatile boolean cancelAnswer;
  public static volatile boolean throwCancel;

  private CatalogerProgress() {}

  private static synchronized void record(String line) {
    events.add(line);
  }

  /** The events so far, one a line, in the order they came; the list is emptied. */
  public static synchronized String takeEvents() {
    String lines = String.join("\n", events);
    events.clear();
    return lines;
  }

  /** The items processItem was given, in the order they came. */
  public static synchronized Item[] keptItems() {
    return items.toArray(new Item[0]);
  }

  public static void catalogingStarted(long run, VelmoraSession session, String set) {
    record("started " + run + " " + (session == null ? "null" : session.getClass().getSimpleName()) + " " + set);
  }

  public static void catalogingFinished(long run) {
    record("finished " + run);
  }

  public static void countingAssets(long run, int total, int added, int updated, int ignored, int failed) {
    record("counting " + run + " " + total + " " + added + " " + updated + " " + ignored + " " + failed);
  }

  public static boolean isCanceled(long run) {
    if (throwCancel) throw new IllegalStateException("no answer to cancel");
    return cancelAnswer;
  }

  public static int processItem(long run, Item item) {
    synchronized (CatalogerProgress.class) {
      items.add(item);
    }
    record("item " + run + " " + (item == null ? "null" : item.getClass().getSimpleName()));
    if (throwItems) throw new IllegalStateException("the listener choked on the item");
    return itemAnswer;
  }
}
