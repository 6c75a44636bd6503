#include "ferrox/manifest/QuickReader.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "ferrox/platform/ByteScan.hpp"
#include "ferrox/records/ManifestVocabulary.hpp"

namespace {

// Far below the document reader's stack limit, so no input is deep enough
// to fail there and pass here.
constexpr int kMaxDepth = 64;
// Keys per object checked for duplicates; an object with more is left to the
// document reader.
constexpr std::size_t kMaxKeys = 32;
// The document reader refuses keys and strings near this length.
constexpr std::size_t kMaxStringLength = std::size_t{1} << 30;

using std::string_view_literals::operator""sv;
using namespace manifest;

// A key against one of the manifest's words: the word's length is known
// here, so the comparison is a few instructions, not a call.
template <std::size_t N>
bool Is(std::string_view key, const char (&word)[N]) {
  return key.size() == N - 1 && std::memcmp(key.data(), word, N - 1) == 0;
}

template <std::size_t N>
constexpr std::array<std::string_view, N> Views(const std::array<const char*, N>& words) {
  std::array<std::string_view, N> views{};
  for (std::size_t i = 0; i < N; ++i) views[i] = words[i];
  return views;
}
constexpr auto kScopeWords = Views(kScopes);
constexpr auto kCardinalityWords = Views(kCardinalities);
constexpr auto kPolicyWords = Views(kPolicies);
constexpr auto kPolicyOptionWords = Views(kPolicyOptions);

// One walk over the text. Every member returns false for "not sure", never
// raising. Without a consumer it only checks, counting the components; with
// one it fills one record of views per component, in place, and hands it on.
// That walk runs only over text the check passed, so it leaves out the
// checks that find nothing to read (duplicate keys, the choices' words).
class QuickReader {
 public:
  explicit QuickReader(std::string_view text) : p(text.data()), end(text.data() + text.size()) {}

  bool Manifest(const ComponentConsumer* consumer, std::size_t* componentCount) {
    each = consumer;
    checking = consumer == nullptr;
    count = componentCount;
    bool haveScr = false;
    const bool read = Object(0, [&](std::string_view key) {
      if (!Is(key, kScr)) return Value(1);
      haveScr = true;
      return Scr();
    });
    SkipSpace();
    return read && haveScr && p == end;
  }

 private:
  void SkipSpace() { p = byte_scan::SkipWhitespace(p, end); }

  bool At(char c) {
    SkipSpace();
    return p != end && *p == c;
  }

  // A member or element list: open, items, close, with commas between and no
  // trailing comma. item() reads one member or element.
  template <typename Item>
  bool List(char open, char close, Item item) {
    if (!At(open)) return false;
    ++p;
    if (At(close)) {
      ++p;
      return true;
    }
    for (;;) {
      if (!item()) return false;
      SkipSpace();
      if (p == end) return false;
      if (*p == close) {
        ++p;
        return true;
      }
      if (*p != ',') return false;
      ++p;
    }
  }

  // member(key) reads the value of each member; keys must be distinct.
  template <typename Member>
  bool Object(int depth, Member member) {
    if (depth > kMaxDepth) return false;
    // Only the first count are ever read, so none is set up in advance.
    struct Key {
      const char* data;
      std::size_t size;
    };
    Key keys[kMaxKeys];
    std::size_t count = 0;
    return List('{', '}', [&] {
      std::string_view key;
      if (!String(&key) || count == kMaxKeys) return false;
      for (std::size_t i = 0; checking && i < count; ++i) {
        if (keys[i].size == key.size() && std::memcmp(keys[i].data, key.data(), key.size()) == 0) {
          return false;
        }
      }
      keys[count++] = {key.data(), key.size()};
      if (!At(':')) return false;
      ++p;
      return member(key);
    });
  }

  // element() reads each element; the list must not be empty.
  template <typename Element>
  bool NonEmptyArray(Element element) {
    std::size_t length = 0;
    const bool read = List('[', ']', [&] {
      ++length;
      return element();
    });
    return read && length != 0;
  }

  bool String(std::string_view* text) {
    if (!At('"')) return false;
    const char* start = ++p;
    p = byte_scan::FindStringStop(p, end);
    // Escapes and raw control bytes are the document reader's to judge.
    if (p == end || *p != '"') return false;
    *text = std::string_view(start, static_cast<std::size_t>(p - start));
    ++p;
    return text->size() < kMaxStringLength;
  }

  bool NonEmptyString(std::string_view* text) { return String(text) && !text->empty(); }

  bool Word(std::string_view word) {
    SkipSpace();
    if (static_cast<std::size_t>(end - p) < word.size() ||
        std::string_view(p, word.size()) != word) {
      return false;
    }
    p += word.size();
    return true;
  }

  bool Boolean(bool* value) {
    *value = At('t');
    return Word(*value ? "true"sv : "false"sv);
  }

  // Plain integers of up to nine digits: no fraction, exponent, leading
  // zero or "-0".
  bool Integer(std::string_view* digits) {
    SkipSpace();
    const char* start = p;
    if (p != end && *p == '-') ++p;
    const char* first = p;
    while (p != end && *p >= '0' && *p <= '9') ++p;
    const std::size_t count = static_cast<std::size_t>(p - first);
    if (count == 0 || count > 9 || (*first == '0' && (count > 1 || first != start))) return false;
    *digits = std::string_view(start, static_cast<std::size_t>(p - start));
    return true;
  }

  // Any value, checked and passed over.
  bool Value(int depth) {
    SkipSpace();
    if (p == end) return false;
    std::string_view ignored;
    switch (*p) {
      case '{':
        return Object(depth + 1, [&](std::string_view) { return Value(depth + 1); });
      case '[':
        return depth < kMaxDepth && List('[', ']', [&] { return Value(depth + 1); });
      case '"':
        return String(&ignored);
      case 't':
        return Word("true"sv);
      case 'f':
        return Word("false"sv);
      case 'n':
        return Word("null"sv);
      default:
        return Integer(&ignored);
    }
  }

  // A choice member: null keeps the default, else one of the choices in any
  // letter case, kept as written.
  template <std::size_t N>
  bool Choice(const std::array<std::string_view, N>& choices, std::string_view* value) {
    if (At('n')) return Word("null"sv);
    if (!NonEmptyString(value)) return false;
    if (!checking) return true;
    // Most are written as listed; the exact match is the cheap test.
    for (const std::string_view choice : choices) {
      if (*value == choice) return true;
    }
    for (const std::string_view choice : choices) {
      if (MatchesIgnoringCase(*value, choice)) return true;
    }
    return false;
  }

  bool Scr() {
    bool haveVersion = false;
    bool haveComponents = false;
    const bool read = Object(1, [&](std::string_view key) {
      if (Is(key, kVersion)) {
        std::string_view version;
        haveVersion = true;
        return Integer(&version) && version == "1"sv;
      }
      if (!Is(key, kComponents)) return Value(2);
      haveComponents = true;
      return NonEmptyArray([&] {
        if (each == nullptr) {
          ++*count;
          return Component(nullptr);
        }
        current.implementationClass = {};
        current.injectReferences = true;
        current.scope = {};
        current.interfaces.clear();
        current.references.clear();
        if (!Component(&current)) return false;
        (*each)(current);
        return true;
      });
    });
    return read && haveVersion && haveComponents;
  }

  bool Component(ComponentView* record) {
    bool haveClass = false;
    const bool read = Object(2, [&](std::string_view key) {
      if (Is(key, kImplementationClass)) {
        std::string_view name;
        haveClass = true;
        if (!NonEmptyString(&name)) return false;
        if (record != nullptr) record->implementationClass = name;
        return true;
      }
      if (Is(key, kInjectReferences)) {
        bool inject = true;
        if (!Boolean(&inject)) return false;
        if (record != nullptr) record->injectReferences = inject;
        return true;
      }
      if (Is(key, kService)) return Service(record);
      if (Is(key, kReferences)) {
        return References(record != nullptr ? &record->references : nullptr);
      }
      return Value(3);
    });
    return read && haveClass;
  }

  bool Service(ComponentView* record) {
    std::string_view scope = kScopeWords[0];
    bool haveInterfaces = false;
    const bool read = Object(3, [&](std::string_view key) {
      if (Is(key, kScope)) return Choice(kScopeWords, &scope);
      if (!Is(key, kInterfaces)) return Value(4);
      haveInterfaces = true;
      return NonEmptyArray([&] {
        std::string_view name;
        if (!NonEmptyString(&name)) return false;
        if (record != nullptr) record->interfaces.push_back(name);
        return true;
      });
    });
    if (!read || !haveInterfaces) return false;
    if (record != nullptr) record->scope = scope;
    return true;
  }

  bool References(std::vector<ReferenceView>* records) {
    return NonEmptyArray(
        [&] { return Reference(records != nullptr ? &records->emplace_back() : nullptr); });
  }

  bool Reference(ReferenceView* record) {
    std::string_view name, interfaceName, target;
    std::string_view cardinality = kCardinalityWords[0];
    std::string_view policy = kPolicyWords[0];
    std::string_view policyOption = kPolicyOptionWords[0];
    const bool read = Object(4, [&](std::string_view key) {
      if (Is(key, kName)) return NonEmptyString(&name);
      if (Is(key, kInterface)) return NonEmptyString(&interfaceName);
      if (Is(key, kCardinality)) return Choice(kCardinalityWords, &cardinality);
      if (Is(key, kPolicy)) return Choice(kPolicyWords, &policy);
      if (Is(key, kPolicyOption)) return Choice(kPolicyOptionWords, &policyOption);
      if (Is(key, kTarget)) return NonEmptyString(&target);
      return Value(5);
    });
    if (!read || name.empty() || interfaceName.empty()) return false;
    if (record != nullptr) {
      *record = {name, interfaceName, cardinality, policy, policyOption, target};
    }
    return true;
  }

  const char* p;
  const char* const end;
  const ComponentConsumer* each = nullptr;
  bool checking = true;
  std::size_t* count = nullptr;
  // The one record a read fills, again for each component: its lists keep
  // their room.
  ComponentView current;
};

}  // namespace

std::optional<QuickManifest> QuickCheck(std::string_view text) {
  QuickManifest manifest;
  manifest.text = text;
  if (!QuickReader(text).Manifest(nullptr, &manifest.componentCount)) {
    return std::nullopt;
  }
  return manifest;
}

void QuickRead(const QuickManifest& manifest, const ComponentConsumer& each) {
  // The same walk over the same text as the check, which it passed.
  if (!QuickReader(manifest.text).Manifest(&each, nullptr)) {
    throw std::logic_error("the quick reader's walks disagree");
  }
}

std::optional<std::vector<ComponentSpec>> QuickReadAll(std::string_view text) {
  // Checking first and building after keeps a manifest that turns out
  // unusual near its end from paying for records it then throws away.
  const std::optional<QuickManifest> manifest = QuickCheck(text);
  if (!manifest) return std::nullopt;
  std::vector<ComponentSpec> components;
  components.reserve(manifest->componentCount);
  QuickRead(*manifest,
            [&](const ComponentView& component) { components.push_back(CopyOf(component)); });
  return components;
}
