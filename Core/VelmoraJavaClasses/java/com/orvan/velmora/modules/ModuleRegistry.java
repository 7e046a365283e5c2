package com.orvan.velmora.modules;

import com.orvan.velmora.GUID;
import com.orvan.velmora.VelmoraException;
import com.orvan.velmora.utils.JPack;

/** The system's native modules (asset stores, filters, processors), and the asset-format lists of preferences. */
public final class ModuleRegistry {
  private ModuleRegistry() {}

  /**
   * The GUIDs of all native modules.
   *
   * @return the GUIDs
   * @throws VelmoraException when they cannot be had
   */
  public static native GUID[] getNativeModuleUIDs1() throws VelmoraException;

  /**
   * Opens a native module.
   *
   * @param module the module's GUID
   * @return the module
   * @throws VelmoraException when there is no such module
   */
  public static native NativeModule getNativeModule1(GUID module) throws VelmoraException;

  /**
   * Brings an asset-format list up to date with the installed modules.
   *
   * @param formats the format list
   * @param addNewFormats also add the formats it lacks
   * @param options the options
   * @return the updated list
   * @throws VelmoraException when it cannot be updated
   */
  public static native JPack updateAssetFormatsList1(JPack formats, boolean addNewFormats, JPack options)
      throws VelmoraException;

  /**
   * The asset formats the installed modules know.
   *
   * @param options the options
   * @return the list
   * @throws VelmoraException when it cannot be had
   */
  public static native JPack getAvailableAssetFormats1(JPack options) throws VelmoraException;
}
