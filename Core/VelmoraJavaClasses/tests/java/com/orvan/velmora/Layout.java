package com.orvan.velmora;

/** The tests' stand-in for the Java API's table layout: what its constructor was given, and the natives. */
public final class Layout {
  public long m_native;
  public final String table;

  public Layout(long address, String table) {
    m_native = address;
    this.table = table;
  }

  public native Catalog getCatalog1() throws VelmoraException;

  public native GUID findFieldUID1(int shortID) throws VelmoraException;

  public native GUID[] getFieldUIDs1(boolean withVirtualFields) throws VelmoraException;

  public native GUID[] getFieldUIDsWithValidators1() throws VelmoraException;

  public native boolean hasFieldDefinition1(GUID field) throws VelmoraException;

  public native FieldDefinition getFieldDefinition1(GUID field) throws VelmoraException;

  public native void finalizeNative1() throws VelmoraException;
}
