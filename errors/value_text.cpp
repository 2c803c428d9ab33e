#include "errors/value_text.h"
// Placeholder bodies until the report's value texts are written.
namespace pervedra {
void writeValueText(ValueTextWriter& out, const Value&) { out.append("?"); }
void writeValueText(ValueTextWriter& out, const std::string&) { out.append("?"); }
void writeValueText(ValueTextWriter& out, std::string_view) { out.append("?"); }
void writeValueText(ValueTextWriter& out, const char*) { out.append("?"); }
void writeValueText(ValueTextWriter& out, bool) { out.append("?"); }
void writeValueText(ValueTextWriter& out, int) { out.append("?"); }
void writeValueText(ValueTextWriter& out, long) { out.append("?"); }
void writeValueText(ValueTextWriter& out, long long) { out.append("?"); }
void writeValueText(ValueTextWriter& out, unsigned) { out.append("?"); }
void writeValueText(ValueTextWriter& out, unsigned long) { out.append("?"); }
void writeValueText(ValueTextWriter& out, unsigned long long) { out.append("?"); }
void writeValueText(ValueTextWriter& out, const Decimal&) { out.append("?"); }
void writeValueText(ValueTextWriter& out, const Date&) { out.append("?"); }
void writeValueText(ValueTextWriter& out, const DateTime&) { out.append("?"); }
void writeValueText(ValueTextWriter& out, const NodeRef&) { out.append("?"); }
void writeValueText(ValueTextWriter& out, const ListRef&) { out.append("?"); }
void writeValueText(ValueTextWriter& out, const XmlNode&) { out.append("?"); }
void writeValueText(ValueTextWriter& out, const List&) { out.append("?"); }
void writeValueText(ValueTextWriter& out, const std::vector<std::string>&) { out.append("?"); }
void writeValueText(ValueTextWriter& out, const std::filesystem::path&) { out.append("?"); }
void writeValueText(ValueTextWriter& out, const void*) { out.append("?"); }
void writeValueText(ValueTextWriter& out, const RoutineRef&) { out.append("?"); }
}  // namespace pervedra
