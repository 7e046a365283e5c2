import com.orvan.velmora.*;
import com.orvan.velmora.utils.JPack;
import java.nio.file.*;
import java.util.Date;

public class VelmoraExample {
  public static void main(String[] args) throws Exception {
    // args: server address, login, catalog, query; the password comes from VELMORA_PASSWORD
    Velmora.start(); // the installation that holds lib/velmora.jar
    try (Server server = Server.connect(args[0], args[1], System.getenv("VELMORA_PASSWORD"));
         Catalog catalog = server.openCatalog(args[2]);
         RecordItemCollection found = catalog.search(args[3])) {
      System.out.println(found.getItemCount1() + " found");
      for (int id : found.getItemIDs()) {
        try (RecordItem item = found.getRecordItemByID1(id)) {
          String name = item.getStringValue1(Fields.ASSET_NAME);
          int bytes = item.getIntValue1(Fields.ASSET_DATA_SIZE);
          Date modified = item.getDateValue1(Fields.ASSET_MODIFICATION_DATE);
          System.out.println(name + "\t" + bytes + " bytes\t" + modified.toInstant());
          JPack thumbnail = new JPack(item.getBinaryValue1(Fields.THUMBNAIL));
          Files.write(Paths.get(id + ".png"), Pixmap.getAsPNG1(thumbnail, 128, 0));
          item.setStringValue1(Fields.NOTES, "seen from Java on " + new Date());
          item.save1();
        }
      }
    } finally {
      Velmora.stop();
    }
  }
}
