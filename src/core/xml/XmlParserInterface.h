#pragma once
// Between the core's XML reading and the parser behind it (libxml2, linked into a program or
// loaded as a module of the batch tool): plain C, so that a module built on its own shares
// no C++ object with the program that loads it.

#include <stddef.h>

extern "C" {

// What the parser reports of one document: its DOCTYPE's system identifier, then its root
// element's subtree in document order.
struct KelvoraXmlEvents {
  void* context;
  void (*doctypeSystem)(void* context, const char* systemId);
  void (*element)(void* context, const char* localName);  // an element begins
  void (*attribute)(void* context, const char* localName, const char* value);
  void (*text)(void* context, const char* characters);      // a text or CDATA node
  void (*entityReference)(void* context, const char* name); // never expanded
  void (*endElement)(void* context);
  // The root's attribute of the name asked for and no namespace, as the document gives it
  // (a default its internal DTD subset declares included); not called when it has none.
  void (*rootAttribute)(void* context, const char* value);
};

enum {
  kKelvoraXmlDocument = 1,    // a document came out (damaged ones too, when recovering)
  kKelvoraXmlWellFormed = 2,  // and it was well-formed
};

struct KelvoraXmlParser {
  int interfaceVersion;  // kKelvoraXmlInterfaceVersion
  // Parses size bytes of UTF-8 text (whatever its declaration says). No network, no DTD or
  // external entity is loaded, entities are not substituted, and nothing is written to the
  // terminal. With recover, the tree built before a damaged place is reported. rootAttribute
  // may be null. Returns the kKelvoraXml flags.
  int (*parse)(const char* utf8, size_t size, int recover, const char* rootAttribute, const KelvoraXmlEvents* events);
  // Non-zero when the parser's loader of external entities refuses every entity.
  int (*externalEntitiesRefused)(void);
};

enum { kKelvoraXmlInterfaceVersion = 1 };

// The name of the function a parser module exports: const KelvoraXmlParser* (void).
#define KELVORA_XML_PARSER_ENTRY "kelvora_xml_parser"
typedef const KelvoraXmlParser* (*KelvoraXmlParserEntry)(void);

}  // extern "C"
