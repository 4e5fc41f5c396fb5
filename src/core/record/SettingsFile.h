#pragma once
// The settings file KVRSET.INI: lines key=value in code page 932 with CR LF.

#include <string>
#include <vector>

#include "core/record/AppSettings.h"
#include "core/record/MeasurementRecord.h"
#include "core/text/FileIO.h"

namespace kelvora {

inline constexpr const char* kSettingsFileName = "KVRSET.INI";

// Which printer keys the settings file supplied.
struct PrinterKeysRead {
  bool printerName = false;
  bool paperSize = false;
  bool paperBin = false;
  bool orientation = false;
};

// Applies settings lines (UTF-8) to the settings and the four shared record values: only
// the first 101 lines count, the first empty line ends the parsing, a value ends at the next
// "=", unknown keys and lines without "=" are ignored; a judgement colour that is 0 afterwards
// is rebuilt from its red, green and blue components. Returns which printer keys were read.
PrinterKeysRead applySettingsLines(const std::vector<std::string>& lines, AppSettings& settings, MeasurementRecord& record);

// The lines of the settings file in the order written: keys 1..31, and the four printer keys
// when modernOS is true.
std::vector<std::string> settingsLines(const AppSettings& settings, const MeasurementRecord& record, bool modernOS);

struct SettingsRead {
  bool opened = false;
  bool clean = true;  // false when some bytes were not code page 932
  PrinterKeysRead printerKeys;
};

// Reads the settings file at path into settings and record; a missing file changes nothing.
SettingsRead readSettings(const std::string& path, AppSettings& settings, MeasurementRecord& record);

// Writes the settings file at path, replacing it safely.
LineFileWrite writeSettings(const std::string& path, const AppSettings& settings, const MeasurementRecord& record,
                            bool modernOS);

}  // namespace kelvora
