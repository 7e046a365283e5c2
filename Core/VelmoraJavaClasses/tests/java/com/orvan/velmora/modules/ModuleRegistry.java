package com.orvan.velmora.modules;

import com.orvan.velmora.GUID;
import com.orvan.velmora.VelmoraException;
import com.orvan.velmora.utils.JPack;

/** The tests' stand-in for the Java API's module registry: its static natives. */
public final class ModuleRegistry {
  private ModuleRegistry() {}

  public static native GUID[] getNativeModuleUIDs1() throws VelmoraException;

  public static native NativeModule getNativeModule1(GUID module) throws VelmoraException;

  public static native JPack updateAssetFormatsList1(JPack formats, boolean addNewFormats, JPack options)
      throws VelmoraException;

  public static native JPack getAvailableAssetFormats1(JPack options) throws VelmoraException;
}
