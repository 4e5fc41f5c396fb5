#pragma once
// Strata from the boring exchange XML of an electronic delivery (BED*.XML): the layer
// boundaries and names of the core description (コア情報) of a ボーリング情報 document.

#include <string>
#include <string_view>

#include "core/record/MeasurementRecord.h"

namespace kelvora {

struct BoringExchangeRead {
  enum class Outcome {
    NotExchange,     // not XML, or its root is not ボーリング情報: some other kind of file
    Read,            // the layers were read into the table
    VersionNotRead,  // a ボーリング情報 document of a version whose layers are not read (1.x,
                     // or no DTD_version): the table was left as it was
    ParserMissing,   // the program's XML parser could not be had: the text was not read and
                     // the table was left as it was
  };
  Outcome outcome = Outcome::NotExchange;
  bool wellFormed = true;  // false when the XML is damaged: the layers before the damage remain
  std::string version;     // the DTD_version as written ("4.00"); "" when there is none
  int blocksFound = 0;     // layer blocks in the file (only the first 20 are taken)
  bool entitiesLeftOut = false;  // a layer's depth or name held an entity reference, which is
                                 // never expanded: its text is missing from the table
};

// How the bytes of an XML document are decoded: by the encoding its declaration names.
struct ExchangeEncoding {
  enum class Kind {
    CodePage932,  // "Shift_JIS", "Windows-31J", "CP932" in any letter case, or none declared
    Utf8,         // "UTF-8" declared, or a UTF-8 byte-order mark
    Other,        // any other encoding: the document is not read
  };
  Kind kind = Kind::CodePage932;
  std::string declared;  // the name the declaration gives, as written ("" when none)
};

// The encoding of the XML document that bytes begin (its declaration, "<?xml ... encoding=...?>").
ExchangeEncoding exchangeEncodingOf(std::string_view bytes);

// True when the XML parser's loader of external entities is the one that refuses every
// entity: it is installed once for the whole process when the parser is linked or loaded
// (before any parse) and stays, since libxml2 keeps one loader for all threads.
bool externalEntitiesRefused();

// True when text (decoded, or code page 932 bytes) begins as XML does: "<" after an optional
// byte-order mark and blanks. Only such a text can be a boring exchange document.
bool startsLikeXml(std::string_view text);

// The same test on the first bytes of the file at path (false when it cannot be read).
bool fileStartsLikeXml(const std::string& path);

// Reads decoded (UTF-8) text as a boring exchange file. The layers are the blocks under
// コア情報 named by the version: 4.00 and later 工学的地質区分名現場土質名, 3.x 岩石土区分,
// 2.x 土質岩種区分, each with its _下端深度 (the leading number of its text) and its name
// element (the text without surrounding blanks, empty when missing). All 21 slots are cleared
// and the first 20 blocks in document order fill slots 0.. . The XML declaration's encoding
// is not consulted (the text is already decoded); nothing outside the text is ever read: no
// DTD, no external entity, no network, and entities are not substituted.
BoringExchangeRead readBoringExchange(std::string_view utf8, MeasurementRecord& record);

}  // namespace kelvora
