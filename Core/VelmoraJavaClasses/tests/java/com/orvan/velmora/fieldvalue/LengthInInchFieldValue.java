package com.orvan.velmora.fieldvalue;

import com.orvan.velmora.VelmoraException;
import com.orvan.velmora.VelmoraSession;

/** The tests' stand-in for the Java API's value class: its address field, its natives and a blank constructor. */
public class LengthInInchFieldValue {
  public long m_native;

  public LengthInInchFieldValue() {}

  public LengthInInchFieldValue(long address) {
    m_native = address;
  }

  public native void initNative1(VelmoraSession session) throws VelmoraException;

  public native boolean hasValue1() throws VelmoraException;

  public native void clearValue1() throws VelmoraException;

  public native String getDisplayString1() throws VelmoraException;

  public native String getDisplayString2(String locale) throws VelmoraException;

  public native String getDisplayString3(String locale, int unit) throws VelmoraException;

  public native void setFromDisplayString1(String text) throws VelmoraException;

  public native void setFromDisplayString2(String locale, String text) throws VelmoraException;

  public native double getCoreValue1() throws VelmoraException;

  public native void setCoreValue1(double inches) throws VelmoraException;

  public native void finalizeNative1() throws VelmoraException;
}
