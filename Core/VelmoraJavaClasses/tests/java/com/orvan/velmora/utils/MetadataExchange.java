package com.orvan.velmora.utils;

import com.orvan.velmora.GUID;
import com.orvan.velmora.Item;
import com.orvan.velmora.VelmoraException;

/** The tests' stand-in for the XML import, the one caller that may write rights and triggers. */
public final class MetadataExchange {
  private MetadataExchange() {}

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
