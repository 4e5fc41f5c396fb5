/*
 * Loads a measurement and then the layer table held in a separate stratum file. Both entry points
 * first read the items into the record, which supplies the stored link; the link is resolved
 * against the document's folder, and the stratum file found is read into the same record.
 */
#include "core/strata/StratumLink.h"

#include <utility>

#include "core/text/FileIO.h"

namespace kelvora {

std::string resolveStratumLink(const std::string& storedPath, const std::string& documentFolder) {
  if (storedPath.empty()) return {};
  // A link written on Windows names its folders with "\"; a relative one starts at the document.
  const bool absolute = storedPath[0] == '/' || storedPath[0] == '\\' ||
                        (storedPath.size() > 1 && storedPath[1] == ':');
  const std::string direct = absolute || documentFolder.empty() ? storedPath : joinPath(documentFolder, storedPath);
  if (fileExists(direct)) return direct;
  if (documentFolder.empty()) return {};
  // The stored location failed, so only its last part counts: "D:\old\a.clm" is looked for as
  // "a.clm" in the document's folder. Both separators cut, whatever the platform; a path ending in
  // one leaves no name to look for.
  const std::size_t cut = storedPath.find_last_of("/\\");
  const std::string name = cut == std::string::npos ? storedPath : storedPath.substr(cut + 1);
  if (name.empty()) return {};
  return findFileAnyCase(documentFolder, name);
}

namespace {

// The items read, then the stratum file the record links to, when the items were read whole.
MeasurementRead followingTheLink(const MeasurementItemsRead& items, MeasurementRecord& rec,
                                 const std::string& documentFolder) {
  MeasurementRead result;
  static_cast<MeasurementItemsRead&>(result) = items;
  // After an early stop the link may not have been read, so it is not followed.
  if (result.stop == ReadStop::None && !documentFolder.empty()) {
    const std::string link = resolveStratumLink(rec.stratumFilePath, documentFolder);
    if (!link.empty()) {
      result.stratum = readStratumFile(link, rec);
      result.stratumLinkFollowed = true;
      result.stratumPathUsed = link;
    }
  }
  return result;
}

}  // namespace

MeasurementRead readMeasurementBytes(std::string_view bytes, MeasurementRecord& rec,
                                     const std::string& documentFolder) {
  return followingTheLink(readMeasurementItems(bytes, rec), rec, documentFolder);
}

MeasurementRead readMeasurementFile(const std::string& path, MeasurementRecord& rec) {
  std::string bytes;
  if (!readFileBytes(path, bytes)) {
    MeasurementRead r;
    r.stop = ReadStop::CannotOpen;
    rec.modified = false;
    return r;
  }
  std::string folder = parentFolder(path);
  // An empty folder would switch link following off, so a path without a folder part uses the
  // current one.
  if (folder.empty()) folder = ".";
  return followingTheLink(readMeasurementItems(std::move(bytes), rec), rec, folder);
}

}  // namespace kelvora
