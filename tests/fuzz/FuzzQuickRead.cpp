// Manifest bytes through both readers: whenever the quick reader gives
// records, the document path must accept the same text and give equal ones.
#include <cstdint>
#include <cstdio>
#include <string>

#include "FuzzCheck.hpp"
#include "ferrox/manifest/ValidManifestScanner.hpp"
#include "support/DocumentPath.hpp"
#include "support/Records.hpp"

namespace {

// How often the quick reader answered, printed when the run ends.
struct Tally {
  std::uint64_t inputs = 0;
  std::uint64_t quick = 0;
  ~Tally() {
    std::fprintf(stderr, "quick reader gave records for %llu of %llu inputs\n",
                 static_cast<unsigned long long>(quick), static_cast<unsigned long long>(inputs));
  }
};
Tally tally;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  ++tally.inputs;
  const auto quick = ScanValidManifest(text);
  if (!quick) return 0;
  ++tally.quick;
  const DocumentOutcome document = ReadByDocument(text);
  Require(document.accepted, "quick reader accepted what the document path rejects",
          document.message + "\n" + text);
  Require(SameRecords(document.components, *quick), "the readers' records differ", text);
  return 0;
}
