#include "cli/Commands.h"

namespace kelvora::cli {

const std::vector<Command>& commands() {
  static const std::vector<Command> list = {
      {"show", "show FILE.KVX [--settings FILE]            print the record as JSON", runShow},
      {"convert", "convert IN.KVX -o OUT.KVX [--settings FILE]  write the record as KVR003", runConvert},
      {"csv", "csv IN.KVX -o OUT.CSV [--settings FILE]      write the grid as a CSV file (Shift_JIS)", runCsv},
      {"chart", "chart FILE.KVX -o OUT.pdf|OUT.png|OUT.svg | FILE.KVX|FOLDER ... --out-dir DIR [--format pdf|png|svg] [--sections | --section N] [--settings FILE] [--paper A4|A3|B4|B5|Letter] [--landscape] [--dpi N]  draw the analysis chart", runChart},
      {"sheet", "sheet FILE.KVX -o OUT.pdf|OUT.png|OUT.svg | FILE.KVX|FOLDER ... --out-dir DIR [--format pdf|png|svg] [--page N] [--settings FILE] [--dpi N]  draw the measurement record sheet (A4 landscape)", runSheet},
      {"strata", "strata FILE                                print the layers of a CLM, BOR or GAN file", runStrata},
      {"xml", "xml IN.KVX -o OUT.XML | IN.KVX|FOLDER ... --out-dir DIR [--exchange KVXEXCH.INI] [--settings FILE]  write the JGS 1317 data sheet", runXml},
      {"package", "package IN.KVX|FOLDER ... -o DIR [--exchange KVXEXCH.INI] [--settings FILE] [--dtd FILE] [--json]  write the electronic delivery: DIR/BRGnnnn/TS000mmm.XML and .PDF", runPackage},
      {"analyse", "analyse FILE.KVX [--kind change|measured|recovery] [--settings FILE]  print the plotted values and the flow judgement as JSON",
       runAnalyse},
  };
  return list;
}

}  // namespace kelvora::cli
