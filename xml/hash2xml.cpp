#include "xml/hash2xml.h"

#include <cstring>

#include "errors/frame.h"
#include "errors/raise.h"
#include "xml/text_buffer.h"
#include "xml/xmltext.h"

namespace pervedra {
namespace {

const Value kMissing{};
const XmlNode kEmptyNode;
const List kEmptyList;
constexpr std::string_view kLineEnd = "\r\n";

// A name or namespace prefix argument: a text, or missing.
struct OptionalText {
  std::string_view text;
  bool given = false;
};

void writeValueText(ValueTextWriter& writer, const OptionalText& text) {
  if (text.given)
    writeOwnText(writer, text.text);  // the program's own names
  else
    writeValueText(writer, kMissing);
}

// HASH2XML's argument errors share one subcode, and none takes a substitute.
void rejectArgument(const char* what, const Value& argument, Here here = Here::current()) {
  raiseArgumentError(3012, what, {argument}, false, here);
}

bool isAttributeKey(std::string_view key) { return !key.empty() && (key[0] == '@' || key[0] == '#'); }

// A null reference stands for an empty container rather than a crash.
const XmlNode& nodeOf(const NodeRef& node) { return node ? *node : kEmptyNode; }
const List& listOf(const ListRef& list) { return list ? *list : kEmptyList; }

// The namespace prefix of a name: the part before its first colon; empty
// without a colon, with a leading colon, or when it is only white space.
std::string_view prefixOf(std::string_view name) {
  std::size_t colon = name.find(':');
  if (colon == std::string_view::npos) return {};
  std::string_view prefix = name.substr(0, colon);
  if (prefix.find_first_not_of(" \t\r\n") == std::string_view::npos) return {};
  return prefix;
}

// Writes one tree into one growing buffer: an element's content is appended
// where it finally stands, never built apart and copied into its parent.
class Serialiser {
 public:
  Serialiser(TextBuffer& out, const Value& keepEncoding, const Value& namespaces)
      : out_(out),
        keepEncoding_(keepEncoding),
        namespaces_(namespaces),
        table_(isNode(namespaces) ? &nodeOf(std::get<NodeRef>(namespaces)) : nullptr),
        plain_(!(std::holds_alternative<bool>(keepEncoding) && std::get<bool>(keepEncoding))),
        plainFlag_(plain_) {}

  // One call of HASH2XML, from its own frame.
  void element(OptionalText name, const XmlNode& node, int level, OptionalText prefix,
               Here here = Here::current()) {
    Frame frame(here, "HASH2XML", {name, node, level, keepEncoding_, namespaces_, prefix});
    write(frame, name, node, level, false, prefix);
  }

  // The body of HASH2XML under `frame`; `declaration` marks the top-level form.
  void write(Frame& frame, OptionalText name, const XmlNode& node, int level, bool declaration,
             OptionalText prefix) {
    std::string_view ownDeclaration;
    if (name.given && declaredPrefix(name.text, prefix, ownDeclaration)) prefix = {prefixOf(name.text), true};

    // Attributes are formatted up front so the opening tag is complete before
    // the content follows it. Only formatting that raises an error could tell
    // the difference; then the pairs are taken strictly in order instead.
    const bool inOrder = attributesMayRaise(node);
    if (!name.given) {
      std::string dropped;
      writeContent(frame, node, level, prefix, inOrder ? &dropped : nullptr);
      return;
    }

    if (declaration || level == -2) out_.append(kXmlDeclaration);
    bool hasText = false, hasAttributes = false;
    for (const XmlNode::Pair& pair : node) {
      hasText |= pair.key.empty();
      hasAttributes |= isAttributeKey(pair.key);
    }
    // Text content takes the element out of block layout, wherever it stands.
    bool block = level >= 0 && !hasText;
    const std::size_t indentSize = indentOf(level - 1);
    std::size_t tagEnd, lineEndAt;
    if (ownDeclaration.empty() && (!hasAttributes || inOrder)) {
      tagEnd = out_.size() + indentSize + 1 + name.text.size();
      lineEndAt = tagEnd + 1;
      openTag(indentSize, name.text, block);
    } else {
      indent(level - 1);
      out_.push_back('<');
      out_.append(name.text);
      if (!ownDeclaration.empty()) {
        out_.push_back(' ');
        out_.append(ownDeclaration);
      }
      tagEnd = out_.size();
      if (!inOrder) {
        for (const XmlNode::Pair& pair : node)
          if (isAttributeKey(pair.key)) writeAttribute(out_, pair);
      }
      out_.push_back('>');
      lineEndAt = out_.size();
      if (block) out_.append(kLineEnd);
    }
    const std::size_t contentStart = out_.size();
    std::string extra;
    writeContent(frame, node, level, prefix, inOrder ? &extra : nullptr);
    if (block && out_.size() == contentStart) {
      // No content after all: opening and closing tag share one line.
      out_.truncate(lineEndAt);
      block = false;
    }
    closeTag(block ? indentSize : 0, name.text, level >= 0);
    if (!extra.empty()) out_.insert(tagEnd, extra);
  }

 private:
  // Attribute values are formatted with the plain-value flag; only a value
  // without text form can then raise, and only when conversion is off.
  bool attributesMayRaise(const XmlNode& node) const {
    if (plain_) return false;
    for (const XmlNode::Pair& pair : node) {
      if (isAttributeKey(pair.key) &&
          (std::holds_alternative<bool>(pair.value) || isNode(pair.value) || isList(pair.value)))
        return true;
    }
    return false;
  }

  // Whether `name` gets a namespace declaration here: its prefix is in the
  // table and is new (`declaration` receives the table's text). A prefix is
  // new unless the one already declared begins with it, so "a" inside an
  // element that declared "ab" counts as declared; keeping the table's
  // prefixes apart is the builder's duty.
  bool declaredPrefix(std::string_view name, OptionalText current, std::string_view& declaration) {
    if (!table_) return false;
    std::string_view prefix = prefixOf(name);
    if (prefix.empty() || (current.given && current.text.starts_with(prefix)) || !table_->has(prefix)) return false;
    const Value& text = table_->get(prefix);
    if (!isText(text)) {
      rejectArgument("+", text);
      return false;
    }
    declaration = std::get<std::string>(text);
    return true;
  }

  static std::size_t indentOf(int level) { return level > 0 ? 2 * static_cast<std::size_t>(level) : 0; }

  void indent(int level) {
    if (level > 0) out_.append(indentOf(level), ' ');
  }

  // A tag goes out in one piece rather than one per part (a block of the
  // message has over a hundred tags): indentation, then the rest.
  char* grow(std::size_t size, std::size_t indentSize) {
    char* p = out_.room(size);
    std::memset(p, ' ', indentSize);
    out_.advance(size);
    return p;
  }
  static char* put(char* p, std::string_view text) {
    std::memcpy(p, text.data(), text.size());
    return p + text.size();
  }
  // Indentation, "<name>" and, with `lineEnd`, CR LF.
  void openTag(std::size_t indentSize, std::string_view name, bool lineEnd) {
    char* p = grow(indentSize + name.size() + 2 + (lineEnd ? kLineEnd.size() : 0), indentSize) + indentSize;
    *p++ = '<';
    p = put(p, name);
    *p++ = '>';
    if (lineEnd) put(p, kLineEnd);
  }
  // Indentation, "</name>" and, with `lineEnd`, CR LF.
  void closeTag(std::size_t indentSize, std::string_view name, bool lineEnd) {
    char* p = grow(indentSize + name.size() + 3 + (lineEnd ? kLineEnd.size() : 0), indentSize) + indentSize;
    *p++ = '<';
    *p++ = '/';
    p = put(p, name);
    *p++ = '>';
    if (lineEnd) put(p, kLineEnd);
  }

  template <class Out>
  void writeAttribute(Out& to, const XmlNode::Pair& pair) {
    to.push_back(' ');
    to.append(std::string_view(pair.key).substr(1));
    // A missing value leaves the name alone, without "=" or quotes.
    if (isMissing(pair.value)) return;
    to.append(std::string_view("=\""));
    appendXmlText(to, pair.value, kMissing, plainFlag_);
    to.push_back('"');
  }

  // The pairs of `node` in order; attributes go to `attributes` when given,
  // otherwise they were written already (or are dropped and cannot fail).
  void writeContent(Frame& frame, const XmlNode& node, int level, OptionalText prefix, std::string* attributes) {
    const int childLevel = level < 0 ? -1 : level + 1;
    for (const XmlNode::Pair& pair : node) {
      const std::string& key = pair.key;
      const Value& value = pair.value;
      if (key.empty()) {
        if (const ListRef* list = std::get_if<ListRef>(&value)) {
          frame.at();
          appendXmlText(out_, listOf(*list));
        } else {
          appendXmlText(out_, value, kMissing, plainFlag_);
        }
      } else if (isAttributeKey(key)) {
        if (attributes) writeAttribute(*attributes, pair);
      } else if (const NodeRef* child = std::get_if<NodeRef>(&value)) {
        element({key, true}, nodeOf(*child), childLevel, prefix);
      } else if (!isMissing(value)) {
        writeLeaf(frame, key, value, level, childLevel, prefix);
      }
    }
  }

  void writeLeaf(Frame& frame, std::string_view key, const Value& value, int level, int childLevel,
                 OptionalText prefix) {
    std::string_view declaration;
    OptionalText inner = prefix;
    if (declaredPrefix(key, prefix, declaration)) inner = {prefixOf(key), true};
    if (declaration.empty()) {
      openTag(indentOf(level), key, false);
    } else {
      indent(level);
      out_.push_back('<');
      out_.append(key);
      out_.push_back(' ');
      out_.append(declaration);
      out_.push_back('>');
    }
    if (const ListRef* listRef = std::get_if<ListRef>(&value)) {
      const List& list = listOf(*listRef);
      if (list.isNodeList()) {
        if (level >= 0) out_.append(kLineEnd);
        for (const Value& item : list)
          if (const NodeRef* node = std::get_if<NodeRef>(&item)) element({}, nodeOf(*node), childLevel, inner);
        closeTag(indentOf(level), key, level >= 0);
        return;
      } else if (!list.empty()) {
        frame.at();
        appendXmlText(out_, list);
      }
    } else if (const std::string* text = std::get_if<std::string>(&value); text && text->starts_with("<!")) {
      // Markup the program built itself (a comment, a CDATA section, ...) goes
      // out byte for byte; texts from a payment file never arrive here as
      // plain leaves, the conversion stores them as FormatArgs.
      out_.append(*text);
    } else {
      appendXmlText(out_, value, kMissing, plainFlag_);
    }
    closeTag(0, key, level >= 0);
  }

  TextBuffer& out_;
  const Value& keepEncoding_;
  const Value& namespaces_;
  const XmlNode* table_;
  // The `convert` argument for plain values: true unless `keepEncoding` is true.
  const bool plain_;
  const Value plainFlag_;
};

// The level argument: missing is 1; anything but a whole number of sensible
// size is an argument error (indentation is made of 2 spaces a level).
bool levelOf(const Value& level, int& out) {
  out = 1;
  if (isMissing(level)) return true;
  const Decimal* number = std::get_if<Decimal>(&level);
  if (!number) return false;
  Decimal whole = roundHalfAway(*number, 0);
  if (!(whole == *number)) return false;
  std::string text = toText(whole);
  if (text.size() > 7) return false;
  out = std::stoi(text);
  return true;
}

}  // namespace

void appendHash2Xml(std::string& out, std::string_view name, const NodeRef& node, Here here) {
  Frame frame(here, "HASH2XML", {name, node});
  if (!node) return rejectArgument("HASH2XML", kMissing);
  TextBuffer buffer(out);
  Serialiser serialiser(buffer, kMissing, kMissing);
  serialiser.write(frame, {name, true}, *node, 1, true, {});
}

void appendHash2Xml(std::string& out, const Value& name, const Value& node, const Value& level,
                    const Value& keepEncoding, const Value& namespaces, const Value& currentPrefix, Here here) {
  TextBuffer buffer(out);
  appendHash2Xml(buffer, name, node, level, keepEncoding, namespaces, currentPrefix, here);
}

void appendHash2Xml(TextBuffer& out, const Value& name, const Value& node, const Value& level,
                    const Value& keepEncoding, const Value& namespaces, const Value& currentPrefix, Here here) {
  int depth = 1;
  Frame frame(here, "HASH2XML", {name, node, level, keepEncoding, namespaces, currentPrefix}, {depth});
  if (!isMissing(name) && !isText(name)) return rejectArgument("HASH2XML", name);
  if (!isNode(node) || !std::get<NodeRef>(node)) return rejectArgument("HASH2XML", node);
  if (!levelOf(level, depth)) return rejectArgument("HASH2XML", level);
  if (!isMissing(namespaces) && !isNode(namespaces)) return rejectArgument("HASH2XML", namespaces);
  if (!isMissing(currentPrefix) && !isText(currentPrefix)) return rejectArgument("HASH2XML", currentPrefix);

  OptionalText nameText, prefix;
  if (const std::string* text = std::get_if<std::string>(&name)) nameText = {*text, true};
  if (const std::string* text = std::get_if<std::string>(&currentPrefix)) prefix = {*text, true};
  Serialiser serialiser(out, keepEncoding, namespaces);
  serialiser.write(frame, nameText, *std::get<NodeRef>(node), depth, false, prefix);
}

std::string HASH2XML(std::string_view name, const NodeRef& node, Here here) {
  std::string out;
  appendHash2Xml(out, name, node, here);
  return out;
}

std::string HASH2XML(const Value& name, const Value& node, const Value& level, const Value& keepEncoding,
                     const Value& namespaces, const Value& currentPrefix, Here here) {
  std::string out;
  appendHash2Xml(out, name, node, level, keepEncoding, namespaces, currentPrefix, here);
  return out;
}

}  // namespace pervedra
