package com.orvan.velmora.fieldvalue;

import com.orvan.velmora.NativeObject;
import com.orvan.velmora.Server;
import com.orvan.velmora.VelmoraException;

/** A user's UID, shown as the user's name. */
public final class UserUIDFieldValue extends NativeObject {
  // Made by the bridge.
  private UserUIDFieldValue(long address) {
    super(address, UserUIDFieldValue::release);
  }

  private UserUIDFieldValue() {
    super(0, UserUIDFieldValue::release);
  }

  private UserUIDFieldValue(Twin twin, long address) {
    super(twin, address);
  }

  private static void release(Twin twin, long address) throws VelmoraException {
    new UserUIDFieldValue(twin, address).finalizeNative1();
  }

  /**
   * Whether the value holds anything.
   *
   * @return whether it does
   * @throws VelmoraException when the value is gone
   */
  public native boolean hasValue1() throws VelmoraException;

  /**
   * Empties the value.
   *
   * @throws VelmoraException when the value is gone
   */
  public native void clearValue1() throws VelmoraException;

  /**
   * The value as the system shows it.
   *
   * @return the text
   * @throws VelmoraException when the value is gone
   */
  public native String getDisplayString1() throws VelmoraException;

  /**
   * The value as the system shows it in a locale.
   *
   * @param locale the locale, null for the default
   * @return the text
   * @throws VelmoraException when the value is gone
   */
  public native String getDisplayString2(String locale) throws VelmoraException;

  /**
   * The name of a user, through a server; needs no value.
   *
   * @param server the server that knows the user
   * @param uid the user's UID
   * @return the name
   * @throws VelmoraException when the server cannot tell
   */
  public native String getDisplayString3(Server server, String uid) throws VelmoraException;

  /**
   * Sets the value from the text the system shows.
   *
   * @param text the text, null for the empty text
   * @throws VelmoraException when the text cannot be read
   */
  public native void setFromDisplayString1(String text) throws VelmoraException;

  /**
   * Sets the value from the text the system shows in a locale.
   *
   * @param locale the locale, null for the default
   * @param text the text, null for the empty text
   * @throws VelmoraException when the text cannot be read
   */
  public native void setFromDisplayString2(String locale, String text) throws VelmoraException;

  /**
   * The UID.
   *
   * @return the UID
   * @throws VelmoraException when the value is gone
   */
  public native String getUserUID1() throws VelmoraException;

  /**
   * Sets the UID.
   *
   * @param uid the UID, null for the empty text
   * @throws VelmoraException when the value is gone
   */
  public native void setUserUID1(String uid) throws VelmoraException;

  private native void finalizeNative1() throws VelmoraException;
}
