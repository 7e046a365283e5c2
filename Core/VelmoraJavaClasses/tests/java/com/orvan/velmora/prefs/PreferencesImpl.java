package com.orvan.velmora.prefs;

import com.orvan.velmora.VelmoraSession;
import com.orvan.velmora.utils.JPack;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CountDownLatch;

/**
 * The tests' stand-in for the Java API's preferences: the natives, and a preferencesChanged that records each
 * call as a line "session-address changed watched thread-name" and on request throws, loads a pack through the
 * natives first, or holds until the test lets it go.
 */
public final class PreferencesImpl {
  private static final List<String> calls = new ArrayList<>();

  /** Makes preferencesChanged throw after recording. */
  public static volatile boolean throwOnChange;
  /** When set, preferencesChanged loads the pack at this path first and records "loaded <path> <found>". */
  public static volatile String loadOnChange;
  /** When set, preferencesChanged counts it down, then waits for release. */
  public static volatile CountDownLatch entered;
  public static volatile CountDownLatch release;

  private PreferencesImpl() {}

  public static native JPack loadPreferences1(VelmoraSession session, String path)
      throws com.orvan.velmora.VelmoraException;

  public static native void savePreferences1(VelmoraSession session, String path, JPack pack)
      throws com.orvan.velmora.VelmoraException;

  public static native JPack createNamedSet1(VelmoraSession session, int kind, String name, boolean shared,
      JPack contents) throws com.orvan.velmora.VelmoraException;

  public static native void renameNamedSet1(VelmoraSession session, int kind, String oldName, String newName)
      throws com.orvan.velmora.VelmoraException;

  public static native void deleteNamedSet1(VelmoraSession session, int kind, String name)
      throws com.orvan.velmora.VelmoraException;

  public static native NotifyPrefsContainer createNotifyPrefsContainer1(VelmoraSession session)
      throws com.orvan.velmora.VelmoraException;

  public static native void writePreferencesForLocalUser1(VelmoraSession session)
      throws com.orvan.velmora.VelmoraException;

  private static synchronized void record(String line) {
    calls.add(line);
    PreferencesImpl.class.notifyAll();
  }

  /** Waits until `count` calls are recorded or `millis` have passed; whether they were. */
  public static synchronized boolean awaitCalls(int count, long millis) throws InterruptedException {
    long end = System.currentTimeMillis() + millis;
    for (long left = millis; calls.size() < count && left > 0; left = end - System.currentTimeMillis()) {
      PreferencesImpl.class.wait(left);
    }
    return calls.size() >= count;
  }

  /** The calls so far, one a line, in the order they came; the list is emptied. */
  public static synchronized String takeCalls() {
    String lines = String.join("\n", calls);
    calls.clear();
    return lines;
  }

  public static void preferencesChanged(VelmoraSession session, String changed, String watched)
      throws Exception {
    record((session == null ? "null" : Long.toString(session.m_native)) + " " + changed + " " + watched + " "
        + Thread.currentThread().getName());
    String load = loadOnChange;
    if (load != null) record("loaded " + load + " " + (loadPreferences1(session, load) != null));
    CountDownLatch hold = release;
    if (hold != null) {
      entered.countDown();
      hold.await();
    }
    if (throwOnChange) throw new IllegalStateException("the listener choked on " + changed);
  }

  /** savePreferences1 on a new thread of this name, which is returned running. */
  public static Thread saveOnThread(VelmoraSession session, String path, JPack pack, String name) {
    Thread thread = new Thread(() -> {
      try {
        savePreferences1(session, path, pack);
      } catch (Exception e) {
        record("save threw " + e);
      }
    }, name);
    thread.start();
    return thread;
  }

  /**
   * Finalises the container on a new thread once a notification is held: lets the held notification go once the
   * finaliser has started and has had the time to reach the native, then answers whether the finaliser was still
   * inside finalizeNative1 at that moment.
   */
  public static boolean finaliserWaited(NotifyPrefsContainer container) throws Exception {
    entered.await();
    CountDownLatch started = new CountDownLatch(1);
    Thread finaliser = new Thread(() -> {
      started.countDown();
      try {
        container.finalizeNative1();
      } catch (Exception e) {
        record("finalise threw " + e);
      }
    }, "finaliser");
    finaliser.start();
    started.await();
    // A bounded look, not a synchronisation: a finaliser that does not wait
    // ends within it.
    finaliser.join(200);
    boolean waited = finaliser.isAlive();
    release.countDown();
    finaliser.join();
    return waited;
  }
}
