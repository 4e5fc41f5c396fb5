#pragma once
// The rules of the stratum layer editor that need no window: rows and pages, the row
// captions, 挿入 and 削除 with the spare slot, the file names of 保存 and 上書保存, whether the
// table holds layer edits that no file holds, and where Enter and the arrow keys move the focus.

#include <optional>
#include <string>

#include "core/record/MeasurementRecord.h"

namespace kelvora {

inline constexpr int kEditorRows = 10;  // rows shown at a time; page 0 slots 0..9, page 1 10..19
inline constexpr int kSpareSlot = 20;

// Row r (0..9) of page p (0 or 1) is slot r + 10 × p.
constexpr int editorSlot(int page, int row) { return row + kEditorRows * page; }

// The caption of a row label for slot 0..19: "(&1)" … "(&9)", "(1&0)", "(1&1)" … "(1&9)", "(2&0)".
std::string rowCaption(int slot);

// 挿入 at slot (0..19): slots slot..19 move one place down, the old slot 19 into the spare slot;
// slot keeps its contents. 削除: slots slot+1..20 move one place up and the spare is cleared.
void insertLayerSlot(MeasurementRecord& record, int slot);
void deleteLayerSlot(MeasurementRecord& record, int slot);

// The start of 保存 (overwrite false) and 上書保存 (overwrite true) for the linked file
// (linkedFile: the file the link names when it exists, else ""; storedPath: the link as stored).
struct StratumSaveStart {
  bool askName = true;   // show the save dialog, proposing `path`
  std::string path;      // the proposed name, or the file 上書保存 writes over
};
StratumSaveStart startStratumSave(const std::string& storedPath, const std::string& linkedFile, bool overwrite);

// The linked file's name with its extension (the text after the file name's last ".") replaced
// by "CLM", or ".CLM" appended when the file name has none ("A.BOR" → "A.CLM").
std::string withClmExtension(const std::string& path);

// The name 保存 writes for a name chosen in the dialog: unchanged when its extension is exactly
// "CLM", otherwise as withClmExtension ("B.txt" and "B" give "B.CLM", "B.clm" gives "B.CLM").
std::string clmSaveName(const std::string& chosen);

// True when the two paths name the same existing file.
bool sameFile(const std::string& a, const std::string& b);

// True when two layer tables agree in what a stratum file can hold and the editor shows:
// slots 0..19, each depth to two decimals, the name of every slot with a depth, names compared
// in their code page 932 form (a character the file cannot hold counts as written).
bool sameLayerTables(const MeasurementRecord& a, const MeasurementRecord& b);

// True when no layer edit would be lost: the table is empty, or the linked file (resolved from
// documentFolder as the measurement file does) reads to the same table.
bool layersHeldByLinkedFile(const MeasurementRecord& record, const std::string& documentFolder);

// The controls of the editor's focus chain.
struct ClmControl {
  enum class Kind { SouDep, Kubun, ClmFName, OptFNOsel };
  Kind kind = Kind::SouDep;
  int row = 0;  // 0..9 for SouDep and Kubun; the choice 0 or 1 for OptFNOsel
  bool operator==(const ClmControl&) const = default;
};

enum class ClmKey { Enter, Down, Up };

// Where a key moves the focus: Enter in SouDep(r) to Kubun(r), in Kubun(r) to
// SouDep((r + 1) mod 10); Down in SouDep(r) to SouDep((r + 1) mod 10), Up to
// SouDep((r + 9) mod 10); Enter or Down in ClmFName to SouDep(0), Up to OptFNOsel(0).
// Nothing when the key is no move there (the arrows of a name box go through its list).
std::optional<ClmControl> clmFocusStep(const ClmControl& from, ClmKey key);

}  // namespace kelvora
