package com.orvan.velmora.fieldvalue;

import com.orvan.velmora.Server;
import com.orvan.velmora.VelmoraException;

/** The tests' stand-in for the Java API's value class: its address field, its natives and a blank constructor. */
public class UserUIDFieldValue {
  public long m_native;

  public UserUIDFieldValue() {}

  public UserUIDFieldValue(long address) {
    m_native = address;
  }

  public native boolean hasValue1() throws VelmoraException;

  public native void clearValue1() throws VelmoraException;

  public native String getDisplayString1() throws VelmoraException;

  public native String getDisplayString2(String locale) throws VelmoraException;

  public native String getDisplayString3(Server server, String uid) throws VelmoraException;

  public native void setFromDisplayString1(String text) throws VelmoraException;

  public native void setFromDisplayString2(String locale, String text) throws VelmoraException;

  public native String getUserUID1() throws VelmoraException;

  public native void setUserUID1(String uid) throws VelmoraException;

  public native void finalizeNative1() throws VelmoraException;
}
