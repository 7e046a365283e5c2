package com.orvan.velmora.apitests;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.orvan.velmora.Catalog;
import com.orvan.velmora.Fields;
import com.orvan.velmora.RecordItem;
import com.orvan.velmora.RecordItemCollection;
import com.orvan.velmora.Server;
import com.orvan.velmora.Velmora;
import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.PrintStream;
import java.lang.reflect.Method;
import java.net.URL;
import java.net.URLClassLoader;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import javax.tools.JavaCompiler;
import javax.tools.ToolProvider;
import org.junit.jupiter.api.Test;

/**
 * The example of the README's section "Using Velmora from Java", taken from the README as it is printed: it is the
 * example program of examples/java, it compiles against velmora.jar alone, and run against the served catalog it
 * prints what it found, writes each thumbnail as a PNG file and saves a note into each record it found.
 */
class ExampleTest {
  private static final String SECTION = "## Using Velmora from Java";
  private static final String QUERY = "\"Asset name\" ? lantern";

  // The README's example: the indented block of the section that begins with an import.
  static String exampleOfReadme(List<String> readme) {
    int at = readme.indexOf(SECTION);
    assertTrue(at >= 0, "the README has no section " + SECTION);
    List<String> block = new ArrayList<>();
    for (int i = at + 1; i < readme.size() && !readme.get(i).startsWith("## "); i++) {
      String line = readme.get(i);
      if (block.isEmpty() && !line.startsWith("    import com.orvan.velmora")) continue;
      if (!line.isEmpty() && !line.startsWith("    ")) break;
      block.add(line.isEmpty() ? "" : line.substring(4));
    }
    while (!block.isEmpty() && block.get(block.size() - 1).isEmpty()) block.remove(block.size() - 1);
    assertTrue(!block.isEmpty(), "the section has no example");
    return String.join("\n", block) + "\n";
  }

  @Test
  void theReadmesExampleRunsAsPrinted() throws Exception {
    String example = exampleOfReadme(Files.readAllLines(Paths.get(Installation.property("readme"))));
    assertEquals(Files.readString(Paths.get(Installation.property("example"))), example,
        "the README's example is the example program");
    assertEquals(30, example.split("\n").length, "the example's lines");

    // Compiled as a user compiles it, against velmora.jar alone.
    Path sources = Files.createDirectories(Paths.get("example").toAbsolutePath());
    Files.writeString(sources.resolve("VelmoraExample.java"), example);
    String jar = new File(Velmora.class.getProtectionDomain().getCodeSource().getLocation().toURI()).getPath();
    JavaCompiler javac = ToolProvider.getSystemJavaCompiler();
    assertNotNull(javac, "a JDK's compiler");
    ByteArrayOutputStream messages = new ByteArrayOutputStream();
    int compiled = javac.run(null, messages, messages, "-cp", jar, "-d", sources.toString(),
        sources.resolve("VelmoraExample.java").toString());
    assertEquals(0, compiled, messages.toString(StandardCharsets.UTF_8));

    // The records it is to find.
    int[] lanterns;
    try (Server server = Installation.connect(); Catalog catalog = server.openCatalog(Installation.catalog());
         RecordItemCollection found = catalog.search(QUERY)) {
      lanterns = found.getItemIDs();
    }
    assertTrue(lanterns.length > 0, "the samples hold lanterns");

    // Run in this process, whose system it starts and stops; it writes into the current folder.
    ByteArrayOutputStream printed = new ByteArrayOutputStream();
    PrintStream console = System.out;
    try (URLClassLoader loader = new URLClassLoader(new URL[] {sources.toUri().toURL()},
             ExampleTest.class.getClassLoader())) {
      Method main = loader.loadClass("VelmoraExample").getMethod("main", String[].class);
      System.setOut(new PrintStream(printed, true, StandardCharsets.UTF_8));
      main.invoke(null, (Object) new String[] {Installation.address(), Installation.login(), Installation.catalog(),
          QUERY});
    } finally {
      System.setOut(console);
    }
    String[] lines = printed.toString(StandardCharsets.UTF_8).split("\n");
    assertEquals(lanterns.length + " found", lines[0]);
    assertEquals(lanterns.length + 1, lines.length, Arrays.toString(lines));
    for (int i = 1; i < lines.length; i++) assertTrue(lines[i].matches(".*lantern.*\\.jpg\t\\d+ bytes\t\\d{4}-.*Z"), lines[i]);

    Installation.start();
    try (Server server = Installation.connect(); Catalog catalog = server.openCatalog(Installation.catalog());
         RecordItemCollection found = catalog.search(QUERY)) {
      for (int id : lanterns) {
        byte[] png = Files.readAllBytes(Paths.get(id + ".png"));
        assertArrayEquals(new byte[] {(byte) 0x89, 'P', 'N', 'G'}, Arrays.copyOf(png, 4), id + ".png");
        try (RecordItem item = found.getRecordItemByID1(id)) {
          assertTrue(item.getStringValue1(Fields.NOTES).startsWith("seen from Java on "), "the note of " + id);
        }
      }
    }
  }
}
