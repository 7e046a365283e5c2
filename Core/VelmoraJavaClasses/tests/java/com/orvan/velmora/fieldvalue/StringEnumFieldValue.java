package com.orvan.velmora.fieldvalue;

import com.orvan.velmora.FieldDefinition;
import com.orvan.velmora.VelmoraException;

/** The tests' stand-in for the Java API's value class: its address field, its natives and a blank constructor. */
public class StringEnumFieldValue {
  public long m_native;

  public StringEnumFieldValue() {}

  public StringEnumFieldValue(long address) {
    m_native = address;
  }

  public native void initNative1(FieldDefinition definition) throws VelmoraException;

  public native boolean hasValue1() throws VelmoraException;

  public native void clearValue1() throws VelmoraException;

  public native String getDisplayString1() throws VelmoraException;

  public native String getDisplayString2(String locale) throws VelmoraException;

  public native void setFromDisplayString1(String text) throws VelmoraException;

  public native void setFromDisplayString2(String locale, String text) throws VelmoraException;

  public native boolean supportsMultipleValues1() throws VelmoraException;

  public native int getID1() throws VelmoraException;

  public native void setID1(int id) throws VelmoraException;

  public native int[] getIDs1() throws VelmoraException;

  public native void setIDs1(int[] ids) throws VelmoraException;

  public native void finalizeNative1() throws VelmoraException;
}
