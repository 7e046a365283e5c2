import com.orvan.velmora.Catalog;
import com.orvan.velmora.Fields;
import com.orvan.velmora.GUID;
import com.orvan.velmora.RecordItem;
import com.orvan.velmora.RecordItemCollection;
import com.orvan.velmora.Server;
import com.orvan.velmora.Velmora;
import java.io.BufferedWriter;
import java.io.OutputStreamWriter;
import java.io.Writer;
import java.nio.charset.StandardCharsets;
import java.time.ZoneId;
import java.time.format.DateTimeFormatter;

/**
 * The Java side of bench/java_fetch_bench: a plain Java program, as a user writes it with the README's idioms,
 * that logs in, searches and writes five fields of every record found as a tab-separated table, the way
 * {@code VelmoraSearch -fields "Asset name,Asset data size,Asset modification date,File format,Width"} prints
 * them (a header line, then a line a record; text with its tabs, line breaks and backslashes escaped, dates as
 * local time). The table goes to standard output; standard error gets one line with the milliseconds of the
 * start with the login, and of the search with the reads of the fields.
 *
 * <p>Arguments: server address, login, catalog, query; the password comes from VELMORA_PASSWORD.
 */
public class JavaFetchBench {
  private static final GUID[] FIELDS = {
      Fields.ASSET_NAME, Fields.ASSET_DATA_SIZE, Fields.ASSET_MODIFICATION_DATE, Fields.FILE_FORMAT, Fields.WIDTH};
  private static final String HEADER = "Asset name\tAsset data size\tAsset modification date\tFile format\tWidth\n";
  private static final DateTimeFormatter LOCAL_TIME =
      DateTimeFormatter.ofPattern("yyyy-MM-dd'T'HH:mm:ss").withZone(ZoneId.systemDefault());

  public static void main(String[] args) throws Exception {
    long begun = System.nanoTime();
    Velmora.start();
    try (Server server = Server.connect(args[0], args[1], System.getenv("VELMORA_PASSWORD"));
         Catalog catalog = server.openCatalog(args[2])) {
      long loggedIn = System.nanoTime();
      Writer out = new BufferedWriter(new OutputStreamWriter(System.out, StandardCharsets.UTF_8), 1 << 16);
      out.write(HEADER);
      try (RecordItemCollection found = catalog.search(args[3])) {
        found.updateWantedFields1(FIELDS);
        for (int id : found.getItemIDs()) {
          try (RecordItem item = found.getRecordItemByID1(id)) {
            out.write(escaped(item.getStringValue1(Fields.ASSET_NAME)));
            out.write('\t');
            out.write(Integer.toString(item.getIntValue1(Fields.ASSET_DATA_SIZE)));
            out.write('\t');
            out.write(LOCAL_TIME.format(item.getDateValue1(Fields.ASSET_MODIFICATION_DATE).toInstant()));
            out.write('\t');
            out.write(escaped(item.getStringValue1(Fields.FILE_FORMAT)));
            out.write('\t');
            out.write(Double.toString(item.getDoubleValue1(Fields.WIDTH)));
            out.write('\n');
          }
        }
      }
      out.flush();
      long fetched = System.nanoTime();
      System.err.printf("start and login %.1f ms, search and fetch %.1f ms%n", (loggedIn - begun) / 1e6,
          (fetched - loggedIn) / 1e6);
    } finally {
      Velmora.stop();
    }
  }

  private static String escaped(String text) {
    if (text.indexOf('\t') < 0 && text.indexOf('\n') < 0 && text.indexOf('\r') < 0 && text.indexOf('\\') < 0) {
      return text;
    }
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r");
  }
}
