package com.orvan.velmora.utils;

import com.orvan.velmora.GUID;
import com.orvan.velmora.Item;
import com.orvan.velmora.ItemCollection;
import com.orvan.velmora.MultiItemCollection;
import com.orvan.velmora.VelmoraException;
import java.io.InputStream;
import java.io.OutputStream;

/**
 * The tests' stand-in for the Java API's metadata exchange: the natives of the exchange and of its exporter, and
 * the XML import, the one caller that may write rights and triggers.
 */
public final class MetadataExchange {
  private MetadataExchange() {}

  public static native Velmora5Exporter createVelmora5Exporter1(ItemCollection collection, boolean utf8,
      OutputStream output) throws VelmoraException;

  public static native Velmora5Exporter createVelmora5Exporter2(MultiItemCollection collection, boolean utf8,
      OutputStream output) throws VelmoraException;

  public static native Velmora5Exporter createVelmora5Exporter3(InputStream input, long length,
      String permissionTemplate, ItemCollection collection) throws VelmoraException;

  public static native void exportToXMP1(Item item, OutputStream output) throws VelmoraException;

  public static final class Velmora5Exporter {
    public long m_native;

    public Velmora5Exporter(long address) {
      m_native = address;
    }

    public native void exportItem1(Item item) throws VelmoraException;

    public native void importItems1() throws VelmoraException;

    public native void finalizeNative1() throws VelmoraException;
  }

  public static final class XMLImport {
    private XMLImport() {}

    public static final class XMLHandler {
      private XMLHandler() {}

      public static void writeDirectly(Item item, GUID field, byte[] value) throws VelmoraException {
        item.setBinaryValue1(field, value);
      }

      public static void writeThroughItem(Item item, GUID field, byte[] value) throws VelmoraException {
        item.setBinaryValue(field, value);
      }
    }
  }
}
