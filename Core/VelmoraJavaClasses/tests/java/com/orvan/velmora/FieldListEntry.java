package com.orvan.velmora;

/** The tests' stand-in for the Java API's field list entry: its address field, what it is made with, its natives. */
public class FieldListEntry {
  public long m_native;
  public GUID moduleUID;
  public GUID fieldUID;
  public int type;
  public int interpretation;
  public int flags;
  public String moduleName;
  public String name;
  public String masterCategoryName;

  public FieldListEntry(long address, GUID moduleUID, GUID fieldUID, int type, int interpretation, int flags,
      String moduleName, String name, String masterCategoryName) {
    m_native = address;
    this.moduleUID = moduleUID;
    this.fieldUID = fieldUID;
    this.type = type;
    this.interpretation = interpretation;
    this.flags = flags;
    this.moduleName = moduleName;
    this.name = name;
    this.masterCategoryName = masterCategoryName;
  }

  public native VelmoraSession getVelmoraSession1() throws VelmoraException;

  public native String getModuleName1(int language) throws VelmoraException;

  public native String getName1(int language) throws VelmoraException;

  public native int[] getStringEnumIDs1(int language) throws VelmoraException;

  public native String getStringEnumName1(int id, int language) throws VelmoraException;

  public native GUID[] getTableFieldUIDs1() throws VelmoraException;

  public native void finalizeNative1() throws VelmoraException;
}
