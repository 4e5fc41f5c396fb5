/*
 * Builds the names a delivery uses for its folders and files, and trims boring numbers into keys
 * so that surrounding blanks do not make two numbers differ.
 */
#include "core/exchange/DeliveryNames.h"

#include <cctype>

#include "core/text/NumberText.h"

namespace kelvora {

namespace {

// This blank takes three bytes in UTF-8, so the helpers below report the width to remove.
constexpr std::string_view kFullWidthBlank = "\u3000";

bool startsWithBlank(std::string_view t, std::size_t& width) {
  if (t.starts_with(" ") || t.starts_with("\t")) return width = 1, true;
  if (t.starts_with(kFullWidthBlank)) return width = kFullWidthBlank.size(), true;
  return false;
}

bool endsWithBlank(std::string_view t, std::size_t& width) {
  if (t.ends_with(" ") || t.ends_with("\t")) return width = 1, true;
  if (t.ends_with(kFullWidthBlank)) return width = kFullWidthBlank.size(), true;
  return false;
}

}  // namespace

std::string boringFolderName(int number) { return "BRG" + format(number, "0000"); }

std::string testBaseName(int number) { return "TS000" + format(number, "000"); }

std::string boringKey(std::string_view boringNo) {
  std::size_t w = 0;
  while (startsWithBlank(boringNo, w)) boringNo.remove_prefix(w);
  while (endsWithBlank(boringNo, w)) boringNo.remove_suffix(w);
  return std::string(boringNo);
}

std::string pdfTwinPath(const std::string& xmlPath) {
  const auto slash = xmlPath.find_last_of("/\\");
  const auto dot = xmlPath.find_last_of('.');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  // A dot in a folder name, or one that begins the file name, starts no extension; "a.b/x" becomes
  // "a.b/x.PDF".
  if (dot == std::string::npos || dot <= nameStart) return xmlPath + ".PDF";
  const std::string ext = xmlPath.substr(dot + 1);
  bool lower = !ext.empty();
  // One capital is enough for the upper-case ending: "x.xml" gives "x.pdf", "x.Xml" gives "x.PDF".
  for (char c : ext) lower = lower && !std::isupper(static_cast<unsigned char>(c));
  // A sheet saved under a .pdf name keeps it: its twin is named after the whole name, so that
  // the PDF never replaces the sheet just written.
  std::string upper = ext;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // For example, "x.pdf" gives "x.pdf.pdf".
  if (upper == "PDF") return xmlPath + (lower ? ".pdf" : ".PDF");
  return xmlPath.substr(0, dot) + (lower ? ".pdf" : ".PDF");
}

}  // namespace kelvora
