package com.orvan.velmora.prefs;

import com.orvan.velmora.NativeObject;
import com.orvan.velmora.VelmoraException;

/**
 * A listener of a session's option changes at the paths it watches ({@link PreferencesImpl#watch}). Closing it ends
 * the watch.
 */
public final class NotifyPrefsContainer extends NativeObject {
  // Made by the bridge.
  private NotifyPrefsContainer(long address) {
    super(address, NotifyPrefsContainer::release);
  }

  private NotifyPrefsContainer(Twin twin, long address) {
    super(twin, address);
  }

  private static void release(Twin twin, long address) throws VelmoraException {
    new NotifyPrefsContainer(twin, address).finalizeNative1();
  }

  // Runs `action` when this container is closed or collected.
  void whenReleased(Runnable action) {
    atRelease(action);
  }

  /**
   * Starts watching a path; a path added twice is watched once.
   *
   * @param path the option path
   * @throws VelmoraException when the container is no longer registered
   */
  public native void addPreferencesChangeListener1(String path) throws VelmoraException;

  /**
   * Stops watching a path.
   *
   * @param path the option path
   * @throws VelmoraException when the container is no longer registered
   */
  public native void removePreferencesChangeListener1(String path) throws VelmoraException;

  private native void finalizeNative1() throws VelmoraException;
}
