package com.orvan.velmora;

/** The tests' stand-in for the Java API's user context: what its constructor was given. */
public final class UserContext {
  public long m_native;
  public final boolean guest;
  public final boolean admin;

  public UserContext(long address, boolean guest, boolean admin) {
    m_native = address;
    this.guest = guest;
    this.admin = admin;
  }

  public native void finalizeNative1() throws VelmoraException;
}
