package com.orvan.velmora.apitests;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;

import java.lang.reflect.Constructor;
import java.lang.reflect.Executable;
import java.lang.reflect.Field;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import org.junit.jupiter.api.Test;

/**
 * The classes of velmora.jar against what the bridge requires of them: every registered class of the API, from the
 * jar, with the constructor the bridge calls, as many natives as the bridge registers, the native-pointer field of
 * a wrapper and the Java methods that native code calls; the exception classes with the bridge's constructor, and
 * the other classes the base library makes. (The native runner checks that the bridge's registration of every
 * class succeeds against the shipped jar alone.)
 */
class RegistrationTest {
  // class (binary name below com.orvan.velmora), constructor signature or null, natives, methods native code calls
  private static final Object[][] REGISTERED = {
    {"Velmora", null, 10},
    {"utils.Configuration", null, 3},
    {"VelmoraSession", "(JZ)V", 8},
    {"Server", "(J)V", 26},
    {"Catalog", "(JI)V", 31},
    {"Layout", "(JLjava/lang/String;)V", 7},
    {"UserContext", "(JZZ)V", 27},
    {"usermanagement.AuthenticationManager", "(JLcom/orvan/velmora/Server;)V", 27, "fireFieldItemEvent",
        "fireUserRoleItemEvent", "fireDepartmentStructureChangedEvent"},
    {"activitymonitor.ActivityMonitor", null, 5, "fireActivityChanged", "fireCatalogConnectionsChanged"},
    {"GUID", null, 2},
    {"utils.Encryption", null, 2},
    {"utils.PlatformUtils", null, 13},
    {"utils.LanguageManager", null, 3},
    {"Pack", "(J)V", 63},
    {"utils.JPack", "([B)V", 2},
    {"InputDataStream", "(J)V", 11},
    {"OutputDataStream", "(J)V", 10},
    {"Pixmap", null, 9},
    {"utils.ImagingPixmap", "(J)V", 17},
    {"modules.NativeModule", "(J)V", 23},
    {"modules.ModuleRegistry", null, 4},
    {"prefs.PreferencesImpl", null, 7, "preferencesChanged"},
    {"prefs.NotifyPrefsContainer", "(J)V", 3},
    {"utils.MetadataExchange", null, 4},
    {"utils.MetadataExchange$Velmora5Exporter", "(J)V", 3},
    {"cataloger.CatalogerProgress", null, 0, "catalogingStarted", "catalogingFinished", "countingAssets",
        "isCanceled", "processItem"},
    {"Item", "(JII)V", 53, "validate"},
    {"RecordItem", "(JII)V", 3},
    {"CategoryItem", "(JII)V", 21},
    {"FieldDefinition", "(JLcom/orvan/velmora/utils/JPack;)V", 5},
    {"FieldListEntry", "(JLcom/orvan/velmora/GUID;Lcom/orvan/velmora/GUID;IIILjava/lang/String;Ljava/lang/String;"
        + "Ljava/lang/String;)V", 7},
    {"fieldvalue.AssetReference", "(J)V", 16},
    {"fieldvalue.AssetReferencePart", "(J)V", 7},
    {"fieldvalue.AssetXRefFieldValue", "(J)V", 15},
    {"fieldvalue.CategoriesFieldValue", "(J)V", 14},
    {"fieldvalue.DataSizeFieldValue", "(JZ)V", 10},
    {"fieldvalue.LabelFieldValue", "(J)V", 12},
    {"fieldvalue.LengthInInchFieldValue", "(J)V", 11},
    {"fieldvalue.RatingFieldValue", "(J)V", 11},
    {"fieldvalue.StringEnumFieldValue", "(J)V", 13},
    {"fieldvalue.UserUIDFieldValue", "(J)V", 10},
    {"ItemCollection", "(JLcom/orvan/velmora/Catalog;Ljava/lang/String;)V", 35, "fireCollectionItemAdded",
        "fireCollectionItemUpdated", "fireCollectionItemDeleted", "fireCollectionContentChanged",
        "fireCollectionSortingChanged", "fireCatalogingStarted", "fireCatalogingFinished", "fireCountingAssets",
        "fireAssetAdded", "fireAssetUpdated", "fireAssetIgnored", "fireAssetFailed"},
    {"RecordItemCollection", "(JLcom/orvan/velmora/Catalog;Ljava/lang/String;)V", 4},
    {"CategoryItemCollection", "(JLcom/orvan/velmora/Catalog;Ljava/lang/String;)V", 12},
    {"AllCategoriesItemCollection", "(JLcom/orvan/velmora/Catalog;Ljava/lang/String;)V", 1},
    {"MultiItemCollection", "(JLjava/lang/String;)V", 43, "fireCollectionItemAdded", "fireCollectionItemUpdated",
        "fireCollectionItemDeleted", "fireCollectionContentChanged", "fireCollectionSortingChanged",
        "fireCollectionCatalogAdded", "fireCollectionCatalogRemoved"},
    {"MultiRecordItemCollection", "(J)V", 4},
    {"MultiCategoryItemCollection", "(J)V", 2},
    {"Asset", "(J)V", 39},
    {"AssetCollection", "(J)V", 5},
    {"AssetCollection$Iterator", "(J)V", 3},
  };

  // Classes that the base library or the class library make by name: class, constructor signature.
  private static final String[][] MADE_BY_NAME = {
    {"GUID", "(JIIIIIIIIII)V"},
    {"UserContextData", "(Lcom/orvan/velmora/utils/JPack;)V"},
    {"utils.LanguageManager$LanguageDescriptor", "(ILjava/lang/String;Ljava/lang/String;Z)V"},
    {"VelmoraException", "(Ljava/lang/String;IILjava/lang/String;ILjava/lang/String;Ljava/lang/String;"
        + "Ljava/lang/String;)V"},
  };

  private static final String[] EXCEPTIONS = {"FieldNotFoundException", "InvalidArgumentException",
      "ItemNotFoundException", "LoginFailedException", "PasswordExpiredException", "PermissionDeniedException",
      "QueryParserException", "ServerNotFoundException", "UnresolvableAssetReferenceException", "NoValueException",
      "ConnectionLostException"};

  static String descriptor(Class<?> type) {
    if (type.isArray()) return "[" + descriptor(type.getComponentType());
    if (type == void.class) return "V";
    if (type == boolean.class) return "Z";
    if (type == byte.class) return "B";
    if (type == short.class) return "S";
    if (type == char.class) return "C";
    if (type == int.class) return "I";
    if (type == long.class) return "J";
    if (type == float.class) return "F";
    if (type == double.class) return "D";
    return "L" + type.getName().replace('.', '/') + ";";
  }

  static String signature(Executable executable) {
    StringBuilder text = new StringBuilder("(");
    for (Class<?> parameter : executable.getParameterTypes()) text.append(descriptor(parameter));
    text.append(')');
    text.append(executable instanceof Method ? descriptor(((Method) executable).getReturnType()) : "V");
    return text.toString();
  }

  static Class<?> fromTheJar(String name) throws ClassNotFoundException {
    Class<?> type = Class.forName("com.orvan.velmora." + name, false, RegistrationTest.class.getClassLoader());
    String source = type.getProtectionDomain().getCodeSource().getLocation().getPath();
    assertTrue(source.endsWith("/velmora.jar"), name + " comes from " + source);
    return type;
  }

  static boolean hasConstructor(Class<?> type, String wanted) {
    for (Constructor<?> constructor : type.getDeclaredConstructors()) {
      if (signature(constructor).equals(wanted)) return true;
    }
    return false;
  }

  static boolean hasNativeField(Class<?> type) {
    for (Class<?> at = type; at != null; at = at.getSuperclass()) {
      try {
        Field field = at.getDeclaredField("m_native");
        return field.getType() == long.class && !Modifier.isStatic(field.getModifiers());
      } catch (NoSuchFieldException e) {
        // on up the hierarchy
      }
    }
    return false;
  }

  @Test
  void everyRegisteredClassHasWhatTheBridgeRegisters() throws Exception {
    assertEquals(51, REGISTERED.length, "the registered classes of the API (the other six are the JDK's)");
    List<String> faults = new ArrayList<>();
    for (Object[] row : REGISTERED) {
      String name = (String) row[0];
      Class<?> type = fromTheJar(name);
      String constructor = (String) row[1];
      if (constructor != null && !hasConstructor(type, constructor)) faults.add(name + ": no constructor " + constructor);
      long natives = Arrays.stream(type.getDeclaredMethods()).filter(m -> Modifier.isNative(m.getModifiers())).count();
      if (natives != (int) row[2]) faults.add(name + ": " + natives + " natives, " + row[2] + " registered");
      boolean wraps = constructor != null && constructor.startsWith("(J") || name.endsWith("ActivityMonitor");
      if (wraps && !hasNativeField(type)) faults.add(name + ": no long field m_native");
      for (int i = 3; i < row.length; i++) {
        String method = (String) row[i];
        if (Arrays.stream(type.getDeclaredMethods()).noneMatch(m -> m.getName().equals(method))) {
          faults.add(name + ": no method " + method + " for native code to call");
        }
      }
    }
    if (!faults.isEmpty()) fail(String.join("\n", faults));
  }

  @Test
  void theClassesMadeByNameHaveTheirConstructors() throws Exception {
    List<String> faults = new ArrayList<>();
    for (String[] row : MADE_BY_NAME) {
      if (!hasConstructor(fromTheJar(row[0]), row[1])) faults.add(row[0] + ": no constructor " + row[1]);
    }
    String thrown = MADE_BY_NAME[3][1];
    for (String exception : EXCEPTIONS) {
      Class<?> type = fromTheJar("exceptions." + exception);
      if (!Class.forName("com.orvan.velmora.VelmoraException").isAssignableFrom(type)) {
        faults.add(exception + " is no VelmoraException");
      }
      if (!hasConstructor(type, thrown)) faults.add(exception + ": no constructor " + thrown);
    }
    Method action = Arrays.stream(fromTheJar("db.trigger.TriggerManager").getDeclaredMethods())
        .filter(m -> m.getName().equals("performAction")).findFirst().orElse(null);
    if (action == null || !Modifier.isStatic(action.getModifiers()) || !signature(action).equals(
        "(Lcom/orvan/velmora/Server;Lcom/orvan/velmora/utils/JPack;ILcom/orvan/velmora/utils/JPack;"
            + "Lcom/orvan/velmora/GUID;Lcom/orvan/velmora/utils/JPack;Lcom/orvan/velmora/utils/JPack;)V")) {
      faults.add("TriggerManager: no static performAction of the class library's signature");
    }
    if (!faults.isEmpty()) fail(String.join("\n", faults));
  }
}
