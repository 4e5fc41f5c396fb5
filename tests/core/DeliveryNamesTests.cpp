// The names of the electronic delivery: boring folders, test base names, the grouping key and
// the PDF twin beside a data sheet.

#include <gtest/gtest.h>

#include "core/exchange/DeliveryNames.h"

namespace kelvora {
namespace {

TEST(DeliveryNames, FoldersAndBaseNames) {
  EXPECT_EQ(boringFolderName(1), "BRG0001");
  EXPECT_EQ(boringFolderName(27), "BRG0027");
  EXPECT_EQ(boringFolderName(12345), "BRG12345");
  EXPECT_EQ(testBaseName(1), "TS000001");
  EXPECT_EQ(testBaseName(42), "TS000042");
  EXPECT_EQ(testBaseName(1000), "TS0001000");
}

TEST(DeliveryNames, BoringNumbersGroupWithoutTheBlanksAroundThem) {
  const std::pair<const char*, const char*> cases[] = {
      {"No.1", "No.1"}, {" No.1 ", "No.1"}, {"\u3000No.1\t", "No.1"}, {"No. 1", "No. 1"}, {"   ", ""}, {"", ""}};
  for (const auto& [typed, key] : cases) EXPECT_EQ(boringKey(typed), key) << typed;
}

TEST(DeliveryNames, TheTwinTakesTheSheetsBaseName) {
  const std::pair<const char*, const char*> cases[] = {
      {"/d/TS000001.XML", "/d/TS000001.PDF"}, {"/d/ts000001.xml", "/d/ts000001.pdf"},
      {"/d/TS000001.Xml", "/d/TS000001.PDF"}, {"/d/TS000001", "/d/TS000001.PDF"},
      {"/d.v2/TS000001", "/d.v2/TS000001.PDF"}, {"C:\\納品\\TS.XML", "C:\\納品\\TS.PDF"},
      {"/d/.XML", "/d/.XML.PDF"},
      // A sheet saved as .pdf by mistake is not replaced by its twin.
      {"/d/TS000001.PDF", "/d/TS000001.PDF.PDF"}, {"/d/ts.pdf", "/d/ts.pdf.pdf"}, {"/d/TS.Pdf", "/d/TS.Pdf.PDF"}};
  for (const auto& [xml, pdf] : cases) EXPECT_EQ(pdfTwinPath(xml), pdf) << xml;
}

}  // namespace
}  // namespace kelvora
