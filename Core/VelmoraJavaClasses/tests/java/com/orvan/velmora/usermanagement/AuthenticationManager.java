package com.orvan.velmora.usermanagement;

import com.orvan.velmora.GUID;
import com.orvan.velmora.Server;
import com.orvan.velmora.VelmoraException;
import com.orvan.velmora.fixtures.EventLog;
import com.orvan.velmora.utils.JPack;

/**
 * The tests' stand-in for the Java API's user administration: what its constructor was given, the natives,
 * and fire methods that log "<method> <source> <arguments>".
 */
public final class AuthenticationManager {
  public long m_native;
  public final Server server;

  public static final EventLog events = new EventLog();

  public AuthenticationManager(long address, Server server) {
    m_native = address;
    this.server = server;
  }

  private static String text(GUID id) {
    return id == null ? "null" : Long.toHexString(id.m_data1);
  }

  public static void fireFieldItemEvent(long source, int change, GUID field) {
    events.record("fireFieldItemEvent", "field " + source + " " + change + " " + text(field));
  }

  public static void fireUserRoleItemEvent(long source, int kind, int change, String name, String newName) {
    events.record("fireUserRoleItemEvent", "item " + source + " " + kind + " " + change + " " + name + " " + newName);
  }

  public static void fireDepartmentStructureChangedEvent(long source) {
    events.record("fireDepartmentStructureChangedEvent", "departments " + source);
  }

  public static native AuthenticationManager getAuthenticationManager1(Server server) throws VelmoraException;

  public native GUID[] getFieldDefinitionGUIDs1() throws VelmoraException;

  public native byte[][] getFieldDefinitionsData1() throws VelmoraException;

  public native JPack createFieldDefinition1(GUID field, String name, int type) throws VelmoraException;

  public native void saveFieldDefinition1(GUID field, JPack definition) throws VelmoraException;

  public native void deleteFieldDefinition1(GUID field) throws VelmoraException;

  public native String[] getUserNames1() throws VelmoraException;

  public native JPack getUserData1(String user) throws VelmoraException;

  public native JPack createUser1(String user) throws VelmoraException;

  public native JPack duplicateUser1(String user, String newName) throws VelmoraException;

  public native void saveUser1(String user, JPack pack) throws VelmoraException;

  public native void deleteUser1(String user) throws VelmoraException;

  public native void setUserSettings1(String user, String[] settings) throws VelmoraException;

  public native JPack getUsersFieldValuesPack1(GUID[] fields) throws VelmoraException;

  public native String[] getRoleNames1() throws VelmoraException;

  public native JPack getRoleData1(String role) throws VelmoraException;

  public native JPack createRole1(String role) throws VelmoraException;

  public native JPack duplicateRole1(String role, String newName) throws VelmoraException;

  public native void renameRole1(String role, String newName) throws VelmoraException;

  public native void saveRole1(String role, JPack pack) throws VelmoraException;

  public native void deleteRole1(String role) throws VelmoraException;

  public native JPack getServerSettingsData1() throws VelmoraException;

  public native boolean isSimpleMode1() throws VelmoraException;

  public native void setAdvancedMode1() throws VelmoraException;

  public native JPack getDepartments1() throws VelmoraException;

  public native void setDepartments1(JPack departments) throws VelmoraException;

  public native void finalizeNative1() throws VelmoraException;
}
