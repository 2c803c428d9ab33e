#pragma once
// HASH2XML: a document tree as XML text. Indented layout: two spaces a level,
// CR LF after every element; compact layout (negative level): neither. Every
// value passes through XMLTEXT; names are written byte for byte.

#include <string>
#include <string_view>

#include "value/value.h"

namespace pervedra {

class TextBuffer;

// The XML declaration that starts a document, with its line end.
inline constexpr std::string_view kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"Utf-8\"?>\r\n";

// Top-level form: the XML declaration, then the element `name` holding `node`
// at level 1, plain values converted to UTF-8. A node that is not there (null)
// raises an argument error (EG_ARG).
std::string HASH2XML(std::string_view name, const NodeRef& node, Here here = Here::current());
// Full form. `name` missing writes the content alone; `level` missing is 1,
// negative is compact (-2 adds the declaration); `keepEncoding` true writes
// plain values without UTF-8 conversion; `namespaces` maps a prefix to its
// declaration text; `currentPrefix` is the prefix already declared. An
// argument of the wrong kind raises an argument error (EG_ARG).
std::string HASH2XML(const Value& name, const Value& node, const Value& level, const Value& keepEncoding,
                     const Value& namespaces, const Value& currentPrefix, Here here = Here::current());

// The same results appended to `out`, which the caller may have reserved (and
// may already hold a byte-order mark): no copy of the document is made.
void appendHash2Xml(std::string& out, std::string_view name, const NodeRef& node, Here here = Here::current());
void appendHash2Xml(std::string& out, const Value& name, const Value& node, const Value& level,
                    const Value& keepEncoding, const Value& namespaces, const Value& currentPrefix,
                    Here here = Here::current());
// The full form into a TextBuffer that a writer keeps across calls (one
// payment block after another), so that its room is made once.
void appendHash2Xml(TextBuffer& out, const Value& name, const Value& node, const Value& level,
                    const Value& keepEncoding, const Value& namespaces, const Value& currentPrefix,
                    Here here = Here::current());

}  // namespace pervedra
