// Random trees, serialised in both layouts and read back by libxml2: every
// output must be well-formed (namespaces included), and every value must read
// back as what XMLTEXT promised for it. Fixed seeds, so a failure reproduces.

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "fixed_offset_system.h"
#include "xml/hash2xml.h"
#include "xml/xmltext.h"

namespace pervedra {
namespace {

// splitmix64: tiny, and the same sequence on every platform.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
  bool chance(int percent) { return below(100) < static_cast<std::size_t>(percent); }
  template <class T>
  const T& pick(const std::vector<T>& items) {
    return items[below(items.size())];
  }

 private:
  std::uint64_t state_;
};

// Prefixes of the namespace table used by half of the trees; none begins with
// another, since a declared prefix stands for every prefix it begins with.
const std::vector<std::string> kPrefixes = {"p", "q", "ab", "cd"};

NodeRef namespaceTable() {
  NodeRef table = makeNode();
  for (const std::string& p : kPrefixes) table->set(p, "xmlns:" + p + "=\"urn:test:" + p + "\"");
  return table;
}

// Trees within the data model's contract for well-formed output: no missing
// attribute value, no leaf text beginning with "<!" other than a comment or
// CDATA section of printable ASCII, no table prefix beginning with another.
// These shapes are the builder's duty; the serialiser writes them as given.
class TreeGenerator {
 public:
  TreeGenerator(std::uint64_t seed, bool prefixed) : random_(seed), prefixed_(prefixed) {}

  NodeRef node(int depth) {
    NodeRef node = makeNode();
    std::set<std::string> attributeNames;
    const std::size_t pairs = random_.below(depth > 0 ? 7 : 4);
    for (std::size_t i = 0; i < pairs; ++i) {
      std::size_t role = random_.below(100);
      if (role < 10) {
        node->set("", textContentValue());
      } else if (role < 30) {
        std::string name = attributeName(attributeNames);
        node->set((random_.chance(50) ? "@" : "#") + name, attributeValue());
      } else if (role < 55 && depth > 0) {
        node->set(elementName(), this->node(depth - 1));
      } else {
        node->set(elementName(), leafValue(depth));
      }
    }
    return node;
  }

  std::string elementName() {
    std::string name = plainName();
    if (prefixed_ && random_.chance(40)) name = random_.pick(kPrefixes) + ":" + name;
    return name;
  }

 private:
  std::string plainName() {
    static const std::string first = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_";
    static const std::string rest = first + "0123456789-.";
    std::string name(1, first[random_.below(first.size())]);
    for (std::size_t n = random_.below(7); n > 0; --n) name += rest[random_.below(rest.size())];
    // Names beginning with "xml" are reserved.
    if (name.size() >= 3 && (name[0] | 0x20) == 'x' && (name[1] | 0x20) == 'm' && (name[2] | 0x20) == 'l')
      name = "E" + name;
    return name;
  }

  std::string attributeName(std::set<std::string>& used) {
    std::string name;
    do name = plainName();
    while (!used.insert(name).second);
    return name;
  }

  // Random bytes, weighted towards the ones every rule is about.
  std::string text(bool asciiOnly) {
    static const std::string special = std::string("&<>'\" \t\n\r\x01\x1F\x7F", 13) + std::string(1, '\0');
    static const std::string high = "\x80\x81\xA0\xE0\xD0\xFF\x84\x93";
    std::string text;
    for (std::size_t n = random_.below(15); n > 0; --n) {
      std::size_t kind = random_.below(10);
      if (kind < 4)
        text += special[random_.below(special.size())];
      else if (kind < 5 && !asciiOnly)
        text += high[random_.below(high.size())];
      else
        text += static_cast<char>(asciiOnly ? random_.below(0x80) : random_.below(0x100));
    }
    return text;
  }

  // A leaf text beginning with "<!": a well-formed comment or CDATA section
  // of printable ASCII.
  std::string markupText() {
    static const std::string safe = "abc XYZ<&>'\"1!";
    std::string body;
    for (std::size_t n = random_.below(8); n > 0; --n) body += safe[random_.below(safe.size())];
    return random_.chance(50) ? "<!--" + body + "-->" : "<![CDATA[" + body + "]]>";
  }

  Value number() {
    std::string digits;
    for (std::size_t n = 1 + random_.below(24); n > 0; --n) digits += static_cast<char>('0' + random_.below(10));
    std::size_t point = random_.below(digits.size() + 1);
    if (point < digits.size() && random_.chance(70)) digits.insert(point, ".");
    Decimal d;
    Decimal::parse((random_.chance(30) ? "-" : "") + digits, d);
    return d;
  }

  Date date() {
    if (random_.chance(20)) return Date{};
    return Date{static_cast<int>(random_.below(10000)), 1 + static_cast<int>(random_.below(12)),
                1 + static_cast<int>(random_.below(28))};
  }

  DateTime dateTime() {
    return DateTime{date(), static_cast<int>(random_.below(24)), static_cast<int>(random_.below(60)),
                    static_cast<int>(random_.below(60)), static_cast<int>(random_.below(1000))};
  }

  std::string pattern(bool asciiOnly) {
    static const std::string letters = "yyyyYYmmMMddDD-./ <&'abcT";
    std::string pattern;
    for (std::size_t n = random_.below(13); n > 0; --n) pattern += letters[random_.below(letters.size())];
    if (!asciiOnly && random_.chance(30)) pattern += "\xE0";
    return pattern;
  }

  Value limit() {
    if (random_.chance(30)) return Missing{};
    Decimal d = Decimal::fromInteger(static_cast<std::int64_t>(random_.below(30)) - 5);
    return d;
  }

  // FormatArgs that XMLTEXT accepts: values without text form, and texts in
  // the code page, only with convert true.
  ListRef formatArgs(bool allowEmpty) {
    switch (random_.below(allowEmpty ? 9 : 8)) {
      case 0: return makeList({text(false), limit(), true});
      case 1: return makeList({text(true), limit(), false});
      case 2: return makeList({text(true), limit()});
      case 3: return makeList({date(), pattern(false), true});
      case 4: return makeList({date(), pattern(true)});
      case 5: return makeList({number(), limit(), random_.pick(std::vector<Value>{true, false, Missing{}})});
      case 6: return makeList({dateTime()});
      case 7: return makeList({random_.pick(std::vector<Value>{true, Missing{}, makeNode()}), limit(), true,
                               std::string("unused")});
      default: return makeList();
    }
  }

  Value plainValue() {
    switch (random_.below(7)) {
      case 0: return text(false);
      case 1: return number();
      case 2: return date();
      case 3: return dateTime();
      case 4: return random_.chance(50);
      case 5: return Missing{};
      default: return text(false);
    }
  }

  Value textContentValue() {
    std::size_t kind = random_.below(10);
    if (kind < 2) return formatArgs(false);
    if (kind < 3) return makeNode({{"Ignored", std::string("x")}});
    return plainValue();
  }

  Value attributeValue() {
    std::size_t kind = random_.below(10);
    if (kind < 1) return formatArgs(true);
    if (kind < 2) return makeNode();
    Value value = plainValue();
    return isMissing(value) ? Value(text(false)) : value;
  }

  Value leafValue(int depth) {
    std::size_t kind = random_.below(10);
    if (kind < 1) return markupText();
    if (kind < 3) return formatArgs(true);
    if (kind < 5 && depth > 0) {
      ListRef list = makeList();
      for (std::size_t n = random_.below(4); n > 0; --n)
        list->append(random_.chance(70) ? Value(node(depth - 1)) : plainValue());
      list->append(node(depth - 1));  // a node last makes it a NodeList
      return list;
    }
    Value value = plainValue();
    // Random bytes may open with "<!" too; only markupText() may.
    if (std::string* leaf = std::get_if<std::string>(&value); leaf && leaf->starts_with("<!")) leaf->insert(0, "x");
    return value;
  }

  Random random_;
  bool prefixed_;
};

// What a parser reports for text XMLTEXT wrote: entities replaced, line ends
// normalised to LF; in an attribute value every tab and LF is then a space.
// A CDATA section's body is taken literally.
enum class Place { Content, Attribute, Cdata };
std::string readBack(const std::string& written, Place place = Place::Content) {
  std::string text;
  for (std::size_t i = 0; i < written.size(); ++i) {
    char c = written[i];
    if (c == '&' && place != Place::Cdata) {
      static const std::pair<std::string_view, char> entities[] = {
          {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&apos;", '\''}, {"&quot;", '"'}};
      bool found = false;
      for (const auto& [entity, character] : entities) {
        if (std::string_view(written).substr(i).starts_with(entity)) {
          text += character;
          i += entity.size() - 1;
          found = true;
          break;
        }
      }
      EXPECT_TRUE(found) << "a bare ampersand in " << written;
    } else if (c == '\r') {
      text += '\n';
      if (i + 1 < written.size() && written[i + 1] == '\n') ++i;
    } else {
      text += c;
    }
  }
  if (place == Place::Attribute)
    for (char& ch : text)
      if (ch == '\t' || ch == '\n') ch = ' ';
  return text;
}

// The element a tree promises: qualified name, attributes, direct text and
// child elements, derived from the tree and XMLTEXT alone.
struct Expected {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::string text;
  std::vector<Expected> children;
};

class Expectation {
 public:
  Expected element(const std::string& name, const XmlNode& node) {
    Expected e{name, {}, {}, {}};
    for (const XmlNode::Pair& pair : node) {
      if (pair.key.empty() || (pair.key[0] != '@' && pair.key[0] != '#')) continue;
      std::string value = XMLTEXT(pair.value, Missing{}, true);
      e.attributes.emplace_back(pair.key.substr(1), readBack(value, Place::Attribute));
    }
    addContent(node, e);
    return e;
  }

 private:
  void addContent(const XmlNode& node, Expected& e) {
    for (const XmlNode::Pair& pair : node) {
      const Value& v = pair.value;
      if (pair.key.empty()) {
        e.text += readBack(isList(v) ? XMLTEXT(*std::get<ListRef>(v)) : XMLTEXT(v, Missing{}, true));
      } else if (pair.key[0] == '@' || pair.key[0] == '#' || isMissing(v)) {
        continue;
      } else if (isNode(v)) {
        e.children.push_back(element(pair.key, *std::get<NodeRef>(v)));
      } else {
        e.children.push_back(leaf(pair.key, v));
      }
    }
  }

  Expected leaf(const std::string& name, const Value& v) {
    Expected e{name, {}, {}, {}};
    if (const ListRef* list = std::get_if<ListRef>(&v)) {
      if ((*list)->isNodeList()) {
        for (const Value& item : **list)
          if (isNode(item)) addContent(*std::get<NodeRef>(item), e);
      } else if (!(*list)->empty()) {
        e.text = readBack(XMLTEXT(**list));
      }
    } else if (const std::string* text = std::get_if<std::string>(&v); text && text->starts_with("<!")) {
      // Written unchanged: a comment reads back as no text, a CDATA section
      // as its body.
      if (text->starts_with("<![CDATA["))
        e.text = readBack(text->substr(9, text->size() - 12), Place::Cdata);
    } else {
      e.text = readBack(XMLTEXT(v, Missing{}, true));
    }
    return e;
  }
};

std::string qualifiedName(xmlNodePtr node) {
  std::string name = reinterpret_cast<const char*>(node->name);
  if (node->ns && node->ns->prefix) name = reinterpret_cast<const char*>(node->ns->prefix) + (":" + name);
  return name;
}

std::string contentOf(xmlNodePtr node) {
  xmlChar* content = xmlNodeGetContent(node);
  std::string text = content ? reinterpret_cast<const char*>(content) : "";
  xmlFree(content);
  return text;
}

// Layout adds spaces and line ends between elements; without them the
// indented text must still hold exactly the promised characters.
std::string withoutLayout(std::string text) {
  std::erase_if(text, [](char c) { return c == ' ' || c == '\n'; });
  return text;
}

void compare(xmlNodePtr element, const Expected& expected, bool exactText, const std::string& path) {
  const std::string here = path + "/" + expected.name;
  ASSERT_EQ(qualifiedName(element), expected.name) << here;

  std::vector<std::pair<std::string, std::string>> attributes;
  for (xmlAttrPtr a = element->properties; a; a = a->next)
    attributes.emplace_back(reinterpret_cast<const char*>(a->name), contentOf(reinterpret_cast<xmlNodePtr>(a)));
  EXPECT_EQ(attributes, expected.attributes) << here;

  std::string text;
  std::vector<xmlNodePtr> children;
  for (xmlNodePtr c = element->children; c; c = c->next) {
    if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) text += contentOf(c);
    if (c->type == XML_ELEMENT_NODE) children.push_back(c);
  }
  if (exactText)
    EXPECT_EQ(text, expected.text) << here;
  else
    EXPECT_EQ(withoutLayout(text), withoutLayout(expected.text)) << here;

  ASSERT_EQ(children.size(), expected.children.size()) << here;
  for (std::size_t i = 0; i < children.size(); ++i) compare(children[i], expected.children[i], exactText, here);
}

std::vector<std::string> gParserMessages;

void collectMessage(void*, xmlErrorPtr error) {
  gParserMessages.push_back(error && error->message ? error->message : "?");
}

// Parses `xml`; fails unless it is well-formed, namespaces included.
xmlDocPtr parse(const std::string& xml) {
  gParserMessages.clear();
  xmlParserCtxtPtr context = xmlNewParserCtxt();
  xmlDocPtr doc = xmlCtxtReadMemory(context, xml.data(), static_cast<int>(xml.size()), "tree.xml", nullptr,
                                    XML_PARSE_NONET);
  const bool wellFormed = context->wellFormed && context->nsWellFormed;
  xmlFreeParserCtxt(context);
  std::string messages;
  for (const std::string& m : gParserMessages) messages += m;
  EXPECT_TRUE(doc && wellFormed && gParserMessages.empty()) << messages << "\nin:\n" << xml;
  return doc;
}

class Hash2xmlProperty : public ::testing::Test {
 protected:
  void SetUp() override {
    xmlInitParser();
    xmlSetStructuredErrorFunc(nullptr, &collectMessage);
  }
  void TearDown() override { xmlSetStructuredErrorFunc(nullptr, nullptr); }
  // Date-times read the offset; a half hour exercises its rounding.
  FixedOffsetSystem system_{3 * 3600 + 1800};
};

TEST_F(Hash2xmlProperty, RandomTreesParseAndReadBackAsPromised) {
  const NodeRef table = namespaceTable();
  for (std::uint64_t seed = 1; seed <= 400; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const bool prefixed = seed % 2 == 0;
    TreeGenerator generator(seed, prefixed);
    const NodeRef root = generator.node(4);
    const std::string rootName = prefixed ? "p:Doc" : "Doc";
    const Value namespaces = prefixed ? Value(table) : Value(Missing{});
    Expectation expectation;
    const Expected expected = expectation.element(rootName, *root);

    const std::string compactXml = HASH2XML(rootName, root, Decimal::fromInteger(-2), Missing{}, namespaces, Missing{});
    const std::string indentedXml = HASH2XML(rootName, root, Missing{}, Missing{}, namespaces, Missing{});
    for (const auto& [xml, exact] : {std::pair{compactXml, true}, std::pair{indentedXml, false}}) {
      xmlDocPtr doc = parse(xml);
      if (!doc) continue;
      compare(xmlDocGetRootElement(doc), expected, exact, "");
      xmlFreeDoc(doc);
      if (HasFailure()) return;  // one broken tree is enough to read
    }
  }
}

// The top-level form on the same trees: the declaration and indentation
// parse, and nothing is left out.
TEST_F(Hash2xmlProperty, TopLevelFormParses) {
  for (std::uint64_t seed = 1000; seed < 1100; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    TreeGenerator generator(seed, false);
    const NodeRef root = generator.node(5);
    Expectation expectation;
    xmlDocPtr doc = parse(HASH2XML("Document", root));
    if (!doc) return;
    compare(xmlDocGetRootElement(doc), expectation.element("Document", *root), false, "");
    xmlFreeDoc(doc);
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace pervedra
