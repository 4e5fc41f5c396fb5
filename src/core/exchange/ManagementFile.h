#pragma once
// The management file of the delivery's TEST folder, GRNDTST.XML (layout GTST0120, DTD_version
// 1.20): one 試験情報 per boring folder, in folder order, each with one 各種試験情報 per test
// (per pair of data sheet and PDF). The folder usually holds tests of other programs too (lab
// tests with photos, other in-situ tests): an existing file is merged, never rewritten from
// scratch, and every element that does not name a file of ours stays as it was, where it was.

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvora {

inline constexpr std::string_view kManagementFileName = "GRNDTST.XML";
inline constexpr std::string_view kManagementDtdName = "GTST0120.DTD";
inline constexpr std::string_view kManagementRoot = "GRNDTEST";
inline constexpr std::string_view kManagementVersion = "1.20";

// An element as read or to be written: its attributes in order, its character data as markup
// (entity references kept as they stood, "&", "<", ">" escaped) and its child elements in order.
struct XmlElement {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::string text;
  std::vector<XmlElement> children;

  bool operator==(const XmlElement&) const = default;
  // The first child of that name, or nullptr.
  const XmlElement* child(std::string_view childName) const;
  XmlElement* child(std::string_view childName);
  // The character data of the first child of that name, unescaped ("" when there is none).
  std::string childText(std::string_view childName) const;
};

// A leaf element holding a text (escaped here).
XmlElement xmlLeaf(std::string_view name, std::string_view value);

// An XML document of the delivery as read: its root, the document type file its DOCTYPE names
// and the encoding its declaration names.
struct XmlDocumentRead {
  enum class Outcome {
    Read,
    NotWellFormed,  // or empty
    NotShiftJis,    // declared in an encoding other than Shift_JIS (or its code page 932
                    // names) and UTF-8, or bytes that are not code page 932
  };
  Outcome outcome = Outcome::NotWellFormed;
  std::string encoding;   // as declared, in upper case ("" when none)
  std::string doctypeSystem;  // the DOCTYPE's system identifier ("" when none)
  XmlElement root;
};

// Reads a document: decoded as its declaration says (Shift_JIS, Windows-31J or CP932 with
// the program's code page 932 table, also when none is declared; UTF-8 as it is). No DTD or
// external entity is loaded, no entity substituted.
XmlDocumentRead readXmlDocument(std::string_view bytes);

// What reading an existing management file gave.
struct ManagementRead {
  enum class Outcome {
    Missing,      // there is no file: a new one is made
    Read,         // read whole
    Unreadable,   // cannot be opened, not well-formed, or bytes not of its encoding
    OtherRoot,    // well-formed, but not a management file
    OtherVersion, // a management file of another DTD_version
  };
  Outcome outcome = Outcome::Missing;
  std::string detail;  // the root or version found, or the encoding that was refused
  XmlElement root;
};

// Reads a management file's bytes: decoded as its declaration says (Shift_JIS, Windows-31J or
// CP932 with the program's code page 932 table, also when none is declared; UTF-8 as it is;
// any other encoding is Unreadable). No DTD or external entity is loaded.
ManagementRead parseManagementFile(std::string_view bytes);
// Reads the file at path; Missing when there is none.
ManagementRead readManagementFile(const std::string& path);

// The in-situ test number a delivery file's name holds (TS000012.XML, TS000012_1.JPG → 12), or
// nothing for any other name (a lab test's TS001001.XML is NNN = 001).
std::optional<int> inSituTestNumber(std::string_view fileName);

// A new management file: the root, 基礎情報 with 適用要領基準 "土木200406-01", and the empty
// ソフトメーカ用TAG.
XmlElement newManagementRoot();

// The file's bytes: Shift_JIS with CR LF, the DOCTYPE naming GTST0120.DTD, nesting by 2 blanks
// per level, a leaf on one line. lossless as for the data sheet.
std::string managementFileBytes(const XmlElement& root, bool* lossless = nullptr);

// One boring as our data sheets describe it (the first data sheet of the boring).
struct DeliveredBoring {
  std::string siteName;            // 地点名
  std::string folderName;          // BRGnnnn
  std::string boringExchangeFile;  // ボーリング交換用データファイル名; empty when there is none
  std::string longitude[3], latitude[3];  // degrees, minutes, seconds
  std::string datum;               // 測地系
  std::string elevation;           // 標高
};

// One of our tests: a pair of files.
struct DeliveredTest {
  std::string baseName;  // TS000001
  std::string software;  // "Kelvora 1.0.1"
  std::string testCode, standardNo, testName;  // as the data sheet writes them
  std::string topDepth, bottomDepth;           // "0.00"
  std::string startDate, endDate, tester;
};

struct ExchangeFields;
struct MeasurementRecord;

// The program as the management file names the software that made a pair: "Kelvora 1.0.1".
std::string kelvoraSoftwareName();
inline constexpr std::string_view kKelvoraSoftwarePrefix = "Kelvora ";

// The boring exchange file (its name) that a survey's stratum link names, when the link is one;
// "" otherwise. surveyFolder is the folder of the measurement file.
std::string boringExchangeFileOf(const MeasurementRecord& record, const std::string& surveyFolder);

// A boring as the data sheet's fields describe it (地点名, 緯度, 経度, 測地系, 標高).
DeliveredBoring deliveredBoring(const ExchangeFields& fields, const std::string& folderName,
                                const std::string& boringExchangeFile);
// One of our pairs as its data sheet describes it: the test, its shallowest and deepest
// measured depth ("0.00"), its dates as the data sheet writes them, the tester.
DeliveredTest deliveredTest(const MeasurementRecord& record, const std::string& baseName);

// What listing one pair in its delivery's management file gave.
struct ManagementUpdate {
  enum class Outcome {
    Listed,           // the management file lists the pair (made when there was none)
    NotInADelivery,   // the sheet is not TSnnnmmm.XML in a BRGnnnn folder, or its PDF is not there
    InUse,            // another run writes into the delivery folder
    CannotMerge,      // the management file there cannot be read whole, or is of another kind
    WriteFailed,
  };
  Outcome outcome = Outcome::NotInADelivery;
  std::string path;    // the management file
  std::string reason;  // the system's reason of a failed write
};

// Lists the pair whose data sheet is at xmlPath (…/TEST/BRGnnnn/TSnnnmmm.XML with its
// TSnnnmmm.PDF beside it) in the management file of the folder above, TEST/GRNDTST.XML, as
// package does: merged, an entry naming the same sheet replaced where it stands, the boring
// added in folder order when it is not listed. The TEST folder is locked meanwhile.
ManagementUpdate listPairInManagementFile(const std::string& xmlPath, const MeasurementRecord& record,
                                          const ExchangeFields& fields, const std::string& surveyFolder);

// The 試験情報 of a boring without its tests, and the 各種試験情報 of a test.
XmlElement boringEntry(const DeliveredBoring& boring);
XmlElement testEntry(const DeliveredTest& test);

// The merge of a run into a management file.
class ManagementFile {
 public:
  explicit ManagementFile(XmlElement root) : root_(std::move(root)) {}
  const XmlElement& root() const { return root_; }

  // The folder of the listed boring whose 地点名 is siteName (blanks around either ignored),
  // or "".
  std::string folderOfSite(std::string_view siteName) const;
  // Every folder a 試験情報 names.
  std::set<std::string> listedFolders() const;
  // The in-situ test numbers (MMM of TS000MMM) that the entries of a folder name, and of those
  // the ones whose files the named software wrote (its name begins with softwarePrefix).
  std::set<int> numbersListed(std::string_view folder) const;
  std::vector<int> numbersWrittenBy(std::string_view folder, std::string_view softwarePrefix) const;
  // True when a 各種試験情報 names the file (a data sheet or a PDF) in the folder.
  bool lists(std::string_view folder, std::string_view fileName) const;

  // Lists a test in its boring: an entry naming the same data sheet is replaced where it
  // stands; a new one goes at the end of the boring's 試験情報; a boring not yet listed gets
  // its 試験情報 (from `boring`) in folder order.
  void putTest(const DeliveredBoring& boring, const DeliveredTest& test);
  // Takes the entry naming the data sheet baseName.XML out of the folder's 試験情報, and the
  // 試験情報 with it when it then holds no test.
  void removeTest(std::string_view folder, std::string_view baseName);

 private:
  XmlElement* boringOf(std::string_view folder);
  XmlElement root_;
};

}  // namespace kelvora
