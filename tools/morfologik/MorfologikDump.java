// Writes every entry of morfologik's Polish dictionary as one line:
// form, lemma and tag, separated by tabs, in UTF-8.
import java.io.BufferedWriter;
import java.io.OutputStreamWriter;
import java.nio.charset.StandardCharsets;

import morfologik.stemming.WordData;
import morfologik.stemming.polish.PolishStemmer;

public final class MorfologikDump {
  public static void main(String[] args) throws Exception {
    PolishStemmer stemmer = new PolishStemmer();
    try (BufferedWriter out = new BufferedWriter(new OutputStreamWriter(System.out, StandardCharsets.UTF_8), 1 << 16)) {
      for (WordData w : stemmer) {
        out.append(w.getWord()).append('\t').append(w.getStem()).append('\t').append(w.getTag()).append('\n');
      }
    }
  }
}
