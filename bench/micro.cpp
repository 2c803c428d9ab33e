// Benchmarks of the routines on the conversion's hot path, one payment file
// of realistic lines held in memory. Throughput is reported in input bytes
// (MOKESISLINES, SEPATXT, XMLTEXT) or output bytes (HASH2XML, the conversion)
// per second.
//
//   build/bench/bench/pervedra-bench [--benchmark_filter=REGEX]

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/finding_list.h"
#include "convert/bank_check.h"
#include "convert/block_writer.h"
#include "convert/document_text.h"
#include "convert/mokesis2sepa.h"
#include "convert/mokesis_lines.h"
#include "convert/payment_block.h"
#include "payment_data.h"
#include "platform/system.h"
#include "sepa/sepatxt.h"
#include "support/quiet_system.h"
#include "xml/hash2xml.h"
#include "xml/text_buffer.h"
#include "xml/xmltext.h"

namespace pervedra::bench {
namespace {

// Files in memory, a fixed clock, messages dropped: the benchmarks measure
// the core alone.
class MemorySystem final : public QuietSystem {
 public:
  WriteStatus writeWholeFile(const std::filesystem::path& path, std::string_view bytes) override {
    written = bytes.size();
    files.erase(path);  // keep memory flat across iterations; the size is what counts
    return WriteStatus::Written;
  }
  bool appendShared(const std::filesystem::path&, std::string_view) override { return true; }
  std::string commandLine() override { return "pervedra-bench"; }

  std::size_t written = 0;
};

void BM_MOKESISLINES(benchmark::State& state) {
  MemorySystem system;
  system.files["p.mokesis"] = paymentFileBytes(static_cast<std::size_t>(state.range(0)));
  std::size_t lines = 0;
  for (auto _ : state) {
    PaymentFile file = MOKESISLINES("p.mokesis");
    lines = file.size();
    benchmark::DoNotOptimize(file);
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(system.files["p.mokesis"].size()));
}
BENCHMARK(BM_MOKESISLINES)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The texts SEPATXT gets in a conversion: document numbers and codes, and a
// worst case of Lithuanian letters and signs.
void BM_SEPATXT(benchmark::State& state) {
  static const std::string kTexts[] = {"DOC0000001", "300000123", "\xC0\xFEuol\xF8 g. 5-12 Nr_15 @ 100\x80 //x//"};
  const std::string& text = kTexts[state.range(0)];
  for (auto _ : state) benchmark::DoNotOptimize(SEPATXT(text));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_SEPATXT)->DenseRange(0, 2);

// XMLTEXT as the serialiser calls it for a leaf: a name cut to 70 and
// converted, a purpose of 140, a plain ASCII text, a date.
void BM_XMLTEXT(benchmark::State& state) {
  const Value name = std::string("UAB \"\xD0iaur\xEBs \xFEiedas\" & partneriai, kuri\xF8 pavadinimas ilgesnis nei septyniasdesimt \x01");
  const Value purpose = std::string("Nuomos mokestis u\xFE gruod\xFEio m\xEBnes\xE1 pagal sutart\xE1 Nr. 0000001");
  const Value ascii = std::string("LT107300010000000000");
  const Value date = Date{2026, 12, 15};
  const Value seventy = Decimal::fromInteger(70), oneForty = Decimal::fromInteger(140), yes = true;
  const Value pattern = std::string("yyyy-mm-dd"), missing{};
  std::string out;
  std::size_t bytes = 0;
  for (auto _ : state) {
    out.clear();
    switch (state.range(0)) {
      case 0: appendXmlText(out, name, seventy, yes); break;
      case 1: appendXmlText(out, purpose, oneForty, yes); break;
      case 2: appendXmlText(out, ascii, missing, yes); break;
      default: appendXmlText(out, date, pattern, missing); break;
    }
    bytes += out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_XMLTEXT)->DenseRange(0, 3);

// The tree of a whole document, as HASH2XML would get it if the conversion
// built it at once: the root, the group header, one PmtInf per line.
NodeRef documentTree(const PaymentFile& file) {
  BatchTotals totals;
  ListRef blocks = makeMissingList(1);  // the group header's place
  blocks->reserve(file.size() + 1);
  for (const PaymentLine& line : file) {
    NodeRef entry = makeNode();
    entry->set("PmtInf", PMTINFNODE(line, totals));
    blocks->append(entry);
  }
  NodeRef header = makeNode();
  header->set("GrpHdr", GRPHDRNODE(totals));
  blocks->set(1, header);
  return documentRoot(blocks);
}

void BM_HASH2XML(benchmark::State& state) {
  MemorySystem system;
  const PaymentFile file = paymentLinesOf(paymentFileBytes(static_cast<std::size_t>(state.range(0))));
  const NodeRef root = documentTree(file);
  // One buffer, sized once and reused: the serialiser alone is measured,
  // not the growth and first touch of a new buffer.
  std::string text;
  appendHash2Xml(text, "Document", root);
  const std::size_t bytes = text.size();
  for (auto _ : state) {
    text.clear();
    appendHash2Xml(text, "Document", root);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_HASH2XML)->Arg(10000)->Unit(benchmark::kMillisecond);

// HASH2XML as the conversion calls it: one {PmtInf} entry at a time, its tree
// just built and still in the cache, appended to the document's buffer.
void BM_HASH2XML_block(benchmark::State& state) {
  MemorySystem system;
  const PaymentFile file = paymentLinesOf(paymentFileBytes(64));
  BatchTotals totals;
  std::vector<NodeRef> entries;
  for (const PaymentLine& line : file) {
    entries.push_back(makeNode());
    entries.back()->set("PmtInf", PMTINFNODE(line, totals));
  }
  const Value level = Decimal::fromInteger(2), missing{};
  std::string text;
  std::size_t bytes = 0;
  for (auto _ : state) {
    text.clear();
    for (const NodeRef& entry : entries) appendHash2Xml(text, missing, entry, level, missing, missing, missing);
    bytes += text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(entries.size()));
}
BENCHMARK(BM_HASH2XML_block);

// Building the blocks' trees alone (PMTINFNODE), without writing them.
void BM_PMTINFNODE(benchmark::State& state) {
  MemorySystem system;
  const PaymentFile file = paymentLinesOf(paymentFileBytes(1000));
  for (auto _ : state) {
    BatchTotals totals;
    for (const PaymentLine& line : file) benchmark::DoNotOptimize(PMTINFNODE(line, totals));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(file.size()));
}
BENCHMARK(BM_PMTINFNODE)->Unit(benchmark::kMillisecond);

// The block writer alone: each line's block through its template, into one
// reused buffer, as the conversion writes them (the tree is not built).
void BM_blockWriter(benchmark::State& state) {
  MemorySystem system;
  const PaymentFile file = paymentLinesOf(paymentFileBytes(1000));
  std::string text;
  std::size_t bytes = 0;
  for (auto _ : state) {
    PaymentBlockWriter writer(kPain001v03);
    BatchTotals totals;
    text.clear();
    {
      TextBuffer out(text);
      for (const PaymentLine& line : file) writer.write(out, line, totals);
    }
    bytes += text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(file.size()));
}
BENCHMARK(BM_blockWriter)->Unit(benchmark::kMillisecond);

// The bank check alone on lines already read: what it adds to a conversion.
void BM_checkPayments(benchmark::State& state) {
  const PaymentFile file = paymentLinesOf(paymentFileBytes(static_cast<std::size_t>(state.range(0))));
  for (auto _ : state) {
    const std::vector<Finding> findings = checkPayments(file, kPain001v03);
    if (!findings.empty()) state.SkipWithError("the benchmark's payments should be clean");
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(file.size()));
}
BENCHMARK(BM_checkPayments)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The whole conversion in memory: read, check, build, serialise (no disk).
void BM_MOKESIS2SEPA(benchmark::State& state) {
  MemorySystem system;
  system.files["p.mokesis"] = paymentFileBytes(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    if (!MOKESIS2SEPA("p.mokesis")) state.SkipWithError("not converted");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(system.written));
  state.counters["output_bytes"] = static_cast<double>(system.written);
}
BENCHMARK(BM_MOKESIS2SEPA)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pervedra::bench

BENCHMARK_MAIN();
