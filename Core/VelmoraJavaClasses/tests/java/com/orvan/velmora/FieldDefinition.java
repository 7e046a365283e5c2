package com.orvan.velmora;

import com.orvan.velmora.utils.JPack;

/** The tests' stand-in for the Java API's field definition: its address field, the pack it is made with, its natives. */
public class FieldDefinition {
  public long m_native;
  public JPack m_definition;

  public FieldDefinition(long address, JPack definition) {
    m_native = address;
    m_definition = definition;
  }

  public native VelmoraSession getVelmoraSession1() throws VelmoraException;

  public native Layout getLayout1() throws VelmoraException;

  public native int[] getStringEnumIDs1(int language) throws VelmoraException;

  public native String getStringEnumName1(int id, int language) throws VelmoraException;

  public native void finalizeNative1() throws VelmoraException;
}
