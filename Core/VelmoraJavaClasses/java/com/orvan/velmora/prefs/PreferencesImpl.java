package com.orvan.velmora.prefs;

import com.orvan.velmora.VelmoraException;
import com.orvan.velmora.VelmoraSession;
import com.orvan.velmora.utils.JPack;
import java.util.List;
import java.util.Map;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.CopyOnWriteArrayList;

/**
 * A session's preferences: option packs at option paths, named sets, and the watching of changes
 * ({@link #watch(VelmoraSession, String, PreferencesListener)}).
 */
public final class PreferencesImpl {
  private static final List<PreferencesListener> EVERY_CHANGE = new CopyOnWriteArrayList<>();
  private static final Map<String, List<PreferencesListener>> WATCHERS = new ConcurrentHashMap<>();

  private PreferencesImpl() {}

  /**
   * Has a listener hear the changes at a path of a session's options until the returned container is closed or
   * collected.
   *
   * @param session the session
   * @param path the option path
   * @param listener the listener
   * @return the container that watches the path
   * @throws VelmoraException when the watch cannot be set up
   */
  public static NotifyPrefsContainer watch(VelmoraSession session, String path, PreferencesListener listener)
      throws VelmoraException {
    NotifyPrefsContainer container = createNotifyPrefsContainer1(session);
    String key = key(session.identity(), path);
    WATCHERS.computeIfAbsent(key, k -> new CopyOnWriteArrayList<>()).add(listener);
    container.whenReleased(() -> WATCHERS.computeIfPresent(key, (k, listeners) -> {
      listeners.remove(listener);
      return listeners.isEmpty() ? null : listeners;
    }));
    container.addPreferencesChangeListener1(path);
    return container;
  }

  /**
   * Hears every change that any container watches.
   *
   * @param listener the listener
   */
  public static void addListenerForAll(PreferencesListener listener) {
    EVERY_CHANGE.add(listener);
  }

  /**
   * Stops hearing every watched change.
   *
   * @param listener the listener
   */
  public static void removeListenerForAll(PreferencesListener listener) {
    EVERY_CHANGE.remove(listener);
  }

  private static String key(long session, String path) {
    return session + " " + path;
  }

  // Called by the system when options changed at a watched path. A listener that throws does not keep the others
  // from the change; the first exception is thrown again for the system to record.
  private static void preferencesChanged(VelmoraSession session, String changed, String watched) {
    RuntimeException first = null;
    List<PreferencesListener> own = session == null ? null : WATCHERS.get(key(session.identity(), watched));
    for (List<PreferencesListener> listeners : own == null ? List.of(EVERY_CHANGE) : List.of(EVERY_CHANGE, own)) {
      for (PreferencesListener listener : listeners) {
        try {
          listener.preferencesChanged(session, changed, watched);
        } catch (RuntimeException e) {
          if (first == null) first = e;
        }
      }
    }
    if (first != null) throw first;
  }

  /**
   * The option pack stored at a path.
   *
   * @param session the session
   * @param path the option path
   * @return the pack, null when none can be read
   * @throws VelmoraException when the session is missing
   */
  public static native JPack loadPreferences1(VelmoraSession session, String path) throws VelmoraException;

  /**
   * Stores an option pack at a path.
   *
   * @param session the session
   * @param path the option path
   * @param pack the pack
   * @throws VelmoraException when it cannot be stored
   */
  public static native void savePreferences1(VelmoraSession session, String path, JPack pack) throws VelmoraException;

  /**
   * Creates a named set.
   *
   * @param session the session
   * @param kind the set kind, a four-character code
   * @param name the set's name
   * @param shared a shared set (else the user's)
   * @param contents the set's contents
   * @return the contents as stored
   * @throws VelmoraException when it cannot be created
   */
  public static native JPack createNamedSet1(
      VelmoraSession session, int kind, String name, boolean shared, JPack contents) throws VelmoraException;

  /**
   * Renames a named set.
   *
   * @param session the session
   * @param kind the set kind
   * @param oldName the name now
   * @param newName the new name
   * @throws VelmoraException when it cannot be renamed
   */
  public static native void renameNamedSet1(VelmoraSession session, int kind, String oldName, String newName)
      throws VelmoraException;

  /**
   * Deletes a named set.
   *
   * @param session the session
   * @param kind the set kind
   * @param name the set's name
   * @throws VelmoraException when it cannot be deleted
   */
  public static native void deleteNamedSet1(VelmoraSession session, int kind, String name) throws VelmoraException;

  /**
   * A new change listener of a session, watching no path yet; {@link #watch} is the easier way.
   *
   * @param session the session
   * @return the container
   * @throws VelmoraException when it cannot be made
   */
  public static native NotifyPrefsContainer createNotifyPrefsContainer1(VelmoraSession session)
      throws VelmoraException;

  /**
   * Copies the session user's options to the local user.
   *
   * @param session a session connected to a server
   * @throws VelmoraException for a local session
   */
  public static native void writePreferencesForLocalUser1(VelmoraSession session) throws VelmoraException;
}
