#pragma once
// Checks of written documents with libxml2: well-formedness and validity
// against the official pain.001.001.03 schema.

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace pervedra::testing {

inline void collectXmlMessage(void* sink, const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  static_cast<std::string*>(sink)->append(buffer);
}

using XmlDocument = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

// Parses `bytes` without any network access; a null document when they are
// not well-formed XML, with libxml2's messages in `errors`.
inline XmlDocument parseXml(std::string_view bytes, std::string& errors) {
  xmlSetGenericErrorFunc(&errors, collectXmlMessage);
  XmlDocument document(xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "output.xml", nullptr,
                                     XML_PARSE_NONET | XML_PARSE_HUGE),
                       xmlFreeDoc);
  xmlSetGenericErrorFunc(nullptr, nullptr);
  return document;
}

// The official schema of a message version ("pain.001.001.03", "pain.001.001.09").
inline std::filesystem::path schemaPath(std::string_view message = "pain.001.001.03") {
  return std::filesystem::path(PERVEDRA_SCHEMA_DIR) / (std::string(message) + ".xsd");
}

// The official schema of `message`, loaded once; null when it cannot be read.
// The schemas are freed with the cache at exit: a cache of bare pointers
// would leave them to the leak checker once the map itself is gone.
inline xmlSchemaPtr painSchema(std::string_view message = "pain.001.001.03") {
  using Schema = std::unique_ptr<xmlSchema, decltype(&xmlSchemaFree)>;
  static std::map<std::string, Schema, std::less<>> loaded;
  auto found = loaded.find(message);
  if (found != loaded.end()) return found->second.get();
  xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(schemaPath(message).string().c_str());
  xmlSchemaPtr parsed = parser ? xmlSchemaParse(parser) : nullptr;
  if (parser) xmlSchemaFreeParserCtxt(parser);
  loaded.emplace(std::string(message), Schema(parsed, xmlSchemaFree));
  return parsed;
}

// Empty when `bytes` is a valid document of `message` by its official
// schema; libxml2's messages otherwise.
inline std::string schemaErrors(std::string_view bytes, std::string_view message = "pain.001.001.03") {
  std::string errors;
  XmlDocument document = parseXml(bytes, errors);
  if (!document) return "not well-formed: " + errors;
  xmlSchemaPtr schema = painSchema(message);
  if (!schema) return "cannot load the schema " + schemaPath(message).string();
  xmlSchemaValidCtxtPtr validator = xmlSchemaNewValidCtxt(schema);
  xmlSchemaSetValidErrors(validator, collectXmlMessage, collectXmlMessage, &errors);
  const int result = xmlSchemaValidateDoc(validator, document.get());
  xmlSchemaFreeValidCtxt(validator);
  if (result != 0 && errors.empty()) errors = "invalid (code " + std::to_string(result) + ")";
  return errors;
}

}  // namespace pervedra::testing
