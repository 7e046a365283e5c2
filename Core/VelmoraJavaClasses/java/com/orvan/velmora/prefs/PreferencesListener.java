package com.orvan.velmora.prefs;

import com.orvan.velmora.VelmoraSession;

/**
 * Hears that options changed at a path that a {@link NotifyPrefsContainer} watches: a path that begins with the
 * watched one, or of which the watched one is a beginning (texts compared as they are). It is called on the thread
 * that made the change (for a local session maybe inside the call that saved), or on a network thread.
 */
@FunctionalInterface
public interface PreferencesListener {
  /**
   * Options changed.
   *
   * @param session the session whose options changed (a new object of it)
   * @param changedPath where they changed
   * @param watchedPath the watched path that matched
   */
  void preferencesChanged(VelmoraSession session, String changedPath, String watchedPath);
}
