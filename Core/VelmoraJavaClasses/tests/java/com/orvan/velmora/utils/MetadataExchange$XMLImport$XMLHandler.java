package com.orvan.velmora.utils;

import com.orvan.velmora.GUID;
import com.orvan.velmora.Item;
import com.orvan.velmora.VelmoraException;

/**
 * The cases' XML import handler, the one class the bridge lets write the rights and triggers fields: under the
 * binary name the bridge allows, writing directly and through a method of Item.
 */
public final class MetadataExchange$XMLImport$XMLHandler {
  private MetadataExchange$XMLImport$XMLHandler() {}

  public static void writeDirectly(Item item, GUID field, byte[] value) throws VelmoraException {
    item.setBinaryValue1(field, value);
  }

  public static void writeThroughItem(Item item, GUID field, byte[] value) throws VelmoraException {
    item.setBinaryValue(field, value);
  }
}
