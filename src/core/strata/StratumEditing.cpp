/*
 * Holds the stratum editor's decisions apart from its window: shifting table rows, deriving save
 * names, comparing tables and moving the focus. Tables are compared by what a file would keep,
 * depths as text with two decimals and names in encoded form, so a difference lost in saving does
 * not count as an edit. The functions share no state; the caller passes the record or paths and
 * acts on the answer.
 */
#include "core/strata/StratumEditing.h"

#include <filesystem>
#include <system_error>

#include "core/record/MeasurementFile.h"
#include "core/strata/StratumFile.h"
#include "core/strata/StratumLink.h"
#include "core/text/Codec.h"
#include "core/text/NumberText.h"

namespace kelvora {
namespace {

std::filesystem::path toPath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

// Where the file name begins: after the last folder separator.
std::size_t fileNameStart(const std::string& path) {
  const std::size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? 0 : cut + 1;
}

// The position of the file name's last ".", or npos.
std::size_t extensionDot(const std::string& path) {
  // A dot in a folder name is no extension: "v1.2/A" has none.
  const std::size_t dot = path.rfind('.');
  return dot == std::string::npos || dot < fileNameStart(path) ? std::string::npos : dot;
}

std::string depthText(float v) { return format(v, "0.00"); }

// A name as a CLM file holds it: code page 932, a double quote as ”.
std::string heldName(const std::string& name) {
  std::string s;
  // Going byte by byte is sound in UTF-8, where the byte of a double quote never occurs inside a
  // longer character.
  for (std::size_t i = 0; i < name.size(); ++i) s += name[i] == '"' ? std::string("”") : std::string(1, name[i]);
  return encodeCp932(s);
}

// A depth that rounds to 0.00 counts as none, but a name alone makes the table non-empty.
bool emptyTable(const MeasurementRecord& r) {
  for (int s = 0; s < kLayerCount; ++s)
    if (depthText(r.layerDepths[s]) != "0.00" || !r.layerNames[s].empty()) return false;
  return true;
}

}  // namespace

std::string rowCaption(int slot) {
  const int n = slot + 1;
  if (n < 10) return "(&" + std::to_string(n) + ")";
  return "(" + std::to_string(n / 10) + "&" + std::to_string(n % 10) + ")";
}

void insertLayerSlot(MeasurementRecord& r, int slot) {
  if (slot < 0 || slot >= kLayerCount) return;
  // Runs from the spare slot upwards in the table, so each slot is copied before it is
  // overwritten; the other direction would spread one layer over all the slots below. Afterwards
  // slot and slot + 1 hold the same layer.
  for (int s = kSpareSlot; s > slot; --s) r.setLayer(s, {r.layerDepths[s - 1], r.layerNames[s - 1]});
}

void deleteLayerSlot(MeasurementRecord& r, int slot) {
  if (slot < 0 || slot >= kLayerCount) return;
  for (int s = slot; s < kSpareSlot; ++s) r.setLayer(s, {r.layerDepths[s + 1], r.layerNames[s + 1]});
  // Without this the last layer would stay in the spare slot and come up again at the next
  // deletion.
  r.setLayer(kSpareSlot, {});
}

std::string withClmExtension(const std::string& path) {
  const std::size_t dot = extensionDot(path);
  return (dot == std::string::npos ? path : path.substr(0, dot)) + ".CLM";
}

std::string clmSaveName(const std::string& chosen) {
  const std::size_t dot = extensionDot(chosen);
  // The comparison is case-sensitive, so "clm" falls through and is rewritten in capitals.
  if (dot != std::string::npos && chosen.compare(dot + 1, std::string::npos, "CLM") == 0) return chosen;
  return withClmExtension(chosen);
}

StratumSaveStart startStratumSave(const std::string& storedPath, const std::string& linkedFile, bool overwrite) {
  // With no linked file even an overwrite has to ask for a name.
  if (linkedFile.empty()) return {true, storedPath};
  // A linked boring log (or exchange file) is never written over: the save leads to a CLM file.
  if (!isClmPath(linkedFile)) return {true, withClmExtension(linkedFile)};
  return {!overwrite, linkedFile};
}

bool sameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  std::error_code ec;
  // The error_code form does not throw for a missing file; an error simply counts as not the same.
  const bool same = std::filesystem::equivalent(toPath(a), toPath(b), ec);
  return !ec && same;
}

bool sameLayerTables(const MeasurementRecord& a, const MeasurementRecord& b) {
  for (int s = 0; s < kLayerCount; ++s) {
    const std::string depth = depthText(a.layerDepths[s]);
    if (depth != depthText(b.layerDepths[s])) return false;
    // The name beside a zero depth is ignored. The depths are already known to be equal, so
    // testing one is enough.
    if (depth != "0.00" && heldName(a.layerNames[s]) != heldName(b.layerNames[s])) return false;
  }
  return true;
}

bool layersHeldByLinkedFile(const MeasurementRecord& record, const std::string& documentFolder) {
  if (emptyTable(record)) return true;
  const std::string linked = resolveStratumLink(record.stratumFilePath, documentFolder);
  if (linked.empty()) return false;
  MeasurementRecord file;
  file.clearLayers();
  // A file whose table cannot be read counts as not holding the layers, which errs towards
  // reporting unsaved edits.
  if (!readStratumFile(linked, file).tableRead()) return false;
  return sameLayerTables(record, file);
}

std::optional<ClmControl> clmFocusStep(const ClmControl& from, ClmKey key) {
  using K = ClmControl::Kind;
  const int next = (from.row + 1) % kEditorRows;
  // Adding kEditorRows - 1 instead of subtracting 1 keeps the remainder from going negative: row 0
  // gives 9.
  const int previous = (from.row + kEditorRows - 1) % kEditorRows;
  switch (from.kind) {
    case K::SouDep:
      if (key == ClmKey::Enter) return ClmControl{K::Kubun, from.row};
      return ClmControl{K::SouDep, key == ClmKey::Down ? next : previous};
    case K::Kubun:
      if (key == ClmKey::Enter) return ClmControl{K::SouDep, next};
      return std::nullopt;
    case K::ClmFName:
      if (key == ClmKey::Up) return ClmControl{K::OptFNOsel, 0};
      return ClmControl{K::SouDep, 0};
    case K::OptFNOsel:
      break;
  }
  return std::nullopt;
}

}  // namespace kelvora
