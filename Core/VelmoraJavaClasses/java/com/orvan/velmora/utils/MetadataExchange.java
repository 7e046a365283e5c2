package com.orvan.velmora.utils;

import com.orvan.velmora.Item;
import com.orvan.velmora.ItemCollection;
import com.orvan.velmora.MultiItemCollection;
import com.orvan.velmora.NativeObject;
import com.orvan.velmora.VelmoraException;
import java.io.InputStream;
import java.io.OutputStream;

/**
 * Metadata between catalogs and Java streams: records and categories exported to and imported from the
 * tab-separated export texts, and an item's XMP packet. An export or import runs through a {@link Velmora5Exporter};
 * the Java stream is flushed and closed by the caller, after the exporter is closed.
 */
public final class MetadataExchange {
  private MetadataExchange() {}

  /**
   * Prepares an export of a collection's items; writes the header lines at once.
   *
   * @param collection the collection whose table decides the text (records or categories)
   * @param utf8 write UTF-8
   * @param output where the text goes
   * @return the exporter
   * @throws VelmoraException when it cannot be prepared
   */
  public static native Velmora5Exporter createVelmora5Exporter1(
      ItemCollection collection, boolean utf8, OutputStream output) throws VelmoraException;

  /**
   * Prepares an export of a multi-catalog collection's items; writes the header lines at once.
   *
   * @param collection the multi-catalog collection
   * @param utf8 write UTF-8
   * @param output where the text goes
   * @return the exporter
   * @throws VelmoraException when it cannot be prepared
   */
  public static native Velmora5Exporter createVelmora5Exporter2(
      MultiItemCollection collection, boolean utf8, OutputStream output) throws VelmoraException;

  /**
   * Prepares an import into a collection; reads the header lines at once.
   *
   * @param input the text
   * @param length the number of bytes it holds
   * @param permissionTemplate the permission template of new items, null for none
   * @param collection the collection the items go into
   * @return the importer
   * @throws VelmoraException when it cannot be prepared
   */
  public static native Velmora5Exporter createVelmora5Exporter3(
      InputStream input, long length, String permissionTemplate, ItemCollection collection) throws VelmoraException;

  /**
   * Writes an item's XMP packet.
   *
   * @param item the item
   * @param output where the packet goes
   * @throws VelmoraException when it cannot be written
   */
  public static native void exportToXMP1(Item item, OutputStream output) throws VelmoraException;

  /** One export or import of metadata. */
  public static final class Velmora5Exporter extends NativeObject {
    // Made by the bridge.
    private Velmora5Exporter(long address) {
      super(address, Velmora5Exporter::release);
    }

    private Velmora5Exporter(Twin twin, long address) {
      super(twin, address);
    }

    private static void release(Twin twin, long address) throws VelmoraException {
      new Velmora5Exporter(twin, address).finalizeNative1();
    }

    /**
     * Exports one item; an importer ignores it.
     *
     * @param item the item
     * @throws VelmoraException when the item cannot be exported
     */
    public native void exportItem1(Item item) throws VelmoraException;

    /**
     * Runs the import; an exporter does nothing.
     *
     * @throws VelmoraException when the import fails
     */
    public native void importItems1() throws VelmoraException;

    private native void finalizeNative1() throws VelmoraException;
  }
}
