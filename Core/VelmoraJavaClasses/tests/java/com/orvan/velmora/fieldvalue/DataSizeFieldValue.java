package com.orvan.velmora.fieldvalue;

import com.orvan.velmora.VelmoraException;

/** The tests' stand-in for the Java API's value class: its address field, the flag it was made with, its natives and a blank constructor. */
public class DataSizeFieldValue {
  public long m_native;
  public boolean flag;

  public DataSizeFieldValue() {}

  public DataSizeFieldValue(long address, boolean flag) {
    m_native = address;
    this.flag = flag;
  }

  public native void initNative1() throws VelmoraException;

  public native boolean hasValue1() throws VelmoraException;

  public native void clearValue1() throws VelmoraException;

  public native String getDisplayString1() throws VelmoraException;

  public native String getDisplayString2(String locale, boolean flag) throws VelmoraException;

  public native void setFromDisplayString1(String text) throws VelmoraException;

  public native void setFromDisplayString2(String locale, String text) throws VelmoraException;

  public native long getCoreValue1() throws VelmoraException;

  public native void setCoreValue1(long bytes) throws VelmoraException;

  public native void finalizeNative1() throws VelmoraException;
}
