#pragma once
// HASH2XML: a document tree as XML text.

#include <string>
#include <string_view>

#include "xml/value.h"

namespace pervedra {

// Top-level form: the XML declaration, then the element `name` holding `node`,
// indented two spaces a level, CR LF after every element.
std::string HASH2XML(std::string_view name, const NodeRef& node, Here here = Here::current());
// Full form. `name` missing writes the content alone; `level` missing is 1,
// negative is compact (-2 adds the declaration); `keepEncoding` true writes
// plain values without UTF-8 conversion; `namespaces` maps a prefix to its
// declaration text; `currentPrefix` is the prefix already declared.
std::string HASH2XML(const Value& name, const Value& node, const Value& level, const Value& keepEncoding,
                     const Value& namespaces, const Value& currentPrefix, Here here = Here::current());

}  // namespace pervedra
