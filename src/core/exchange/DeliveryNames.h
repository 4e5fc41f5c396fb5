#pragma once
// The names of the electronic delivery: one folder per boring, BRGNNNN, holding for every
// in-situ test the data sheet TS000MMM.XML and its PDF twin TS000MMM.PDF under one base name
// (NNN = 000 for an in-situ test, MMM the test's running number within its boring).

#include <string>
#include <string_view>

namespace kelvora {

// "BRG0001" for boring 1; numbers above 9999 keep all their digits.
std::string boringFolderName(int number);

// "TS000001" for the first test of a boring; numbers above 999 keep all their digits.
std::string testBaseName(int number);

// The boring number as surveys are grouped by it: the text without the blanks (half- and
// full-width) and tabs around it.
std::string boringKey(std::string_view boringNo);

// The PDF twin beside a data sheet: the same path with the extension ".PDF" (".pdf" when the
// sheet's extension is in lower case), ".PDF" added when the name has no extension, and added
// to the whole name when the sheet itself was named .pdf (any case), so that the twin never
// replaces the sheet.
std::string pdfTwinPath(const std::string& xmlPath);

}  // namespace kelvora
