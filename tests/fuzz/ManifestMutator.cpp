// A mutator that keeps most inputs manifests: byte mutations alone turn
// nearly every manifest into text both readers refuse at once, so few
// inputs reach the comparison of their records and bytes. An input that
// parses is changed as a manifest (a name, a choice, a list, a member, the
// layout) and written back; the rest, and a share of every kind, get
// libFuzzer's own byte mutations, which reach what no writer produces.
#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace {

using Random = std::minstd_rand;

template <typename T, std::size_t N>
const T& Pick(Random& random, const T (&choices)[N]) {
  return choices[random() % N];
}

// Words a member may be given: the right ones in other letter cases, words
// that differ from one by a letter, and names of every kind.
const char* const kWords[] = {
    "singleton", "Bundle", "PROTOTYPE", "static",  "Dynamic", "reluctant", "GREEDY",  "1..1",
    "0..1",      "1..n",   "0..N",      "staticx", "stati",   "greedy1",   "xbundle", "",
    "A",         "ns::C",  "a b",       "{0}",     "\t",      "\xC3\xA9",  "(x=1)",   "r",
};
const char* const kMembers[] = {"implementation-class",
                                "inject-references",
                                "service",
                                "scope",
                                "interfaces",
                                "references",
                                "name",
                                "interface",
                                "cardinality",
                                "policy",
                                "policy-option",
                                "target",
                                "version",
                                "components",
                                "x"};

Json::Value AnyValue(Random& random) {
  switch (random() % 8) {
    case 0:
      return Json::Value(Pick(random, kWords));
    case 1:
      return Json::Value(random() % 2 == 0);
    case 2:
      return Json::Value();
    case 3:
      return Json::Value(static_cast<int>(random() % 5) - 1);
    case 4:
      return Json::Value(1.5);
    case 5: {
      Json::Value list(Json::arrayValue);
      list.append(Json::Value(Pick(random, kWords)));
      return list;
    }
    case 6:
      return Json::Value(Json::objectValue);
    default:
      return Json::Value(Json::arrayValue);
  }
}

// Every object and array in the document, for a change to pick from.
void Collect(Json::Value& value, std::vector<Json::Value*>& into) {
  if (!value.isObject() && !value.isArray()) return;
  into.push_back(&value);
  if (value.isArray()) {
    for (Json::Value& element : value) Collect(element, into);
  } else {
    for (const std::string& name : value.getMemberNames()) Collect(value[name], into);
  }
}

// Any change at all, anywhere: most leave no manifest behind.
void ChangeAnything(Json::Value& root, Random& random) {
  std::vector<Json::Value*> places;
  Collect(root, places);
  if (places.empty()) {
    root = AnyValue(random);
    return;
  }
  Json::Value& place = *places[random() % places.size()];
  if (place.isArray()) {
    const Json::ArrayIndex size = place.size();
    const auto any = [&random, size] { return static_cast<Json::ArrayIndex>(random() % size); };
    switch (random() % 3) {
      case 0: {  // another of its elements
        const Json::Value copy = size > 0 ? place[any()] : AnyValue(random);
        place.append(copy);
        break;
      }
      case 1:  // one fewer
        if (size > 0) {
          Json::Value removed;
          place.removeIndex(any(), &removed);
        }
        break;
      default:
        if (size > 0) place[any()] = AnyValue(random);
    }
    return;
  }
  const std::vector<std::string> names = place.getMemberNames();
  switch (random() % 3) {
    case 0:  // a member left out
      if (!names.empty()) place.removeMember(names[random() % names.size()]);
      break;
    case 1:  // a member's value replaced
      if (!names.empty()) {
        const std::string& name = names[random() % names.size()];
        place[name] = place[name].isString() || random() % 2 == 0
                          ? Json::Value(Pick(random, kWords))
                          : AnyValue(random);
      }
      break;
    default:  // a member added
      place[Pick(random, kMembers)] = AnyValue(random);
  }
}

// What a manifest's author may write, so that the change keeps it one.
const char* const kNames[] = {"A",
                              "ns::Component",
                              "demo::Greeter",
                              "a::b::C<int>",
                              "x y",
                              "{0}",
                              "\xC3\xA9t\xC3\xA9",
                              "I",
                              "ns::IService",
                              "_"};
const char* const kScopes[] = {"singleton", "bundle", "prototype", "Singleton", "BUNDLE"};
const char* const kCardinalities[] = {"1..1", "0..1", "1..n", "0..n", "1..N", "0..N"};
const char* const kPolicies[] = {"static", "dynamic", "Static", "DYNAMIC"};
const char* const kPolicyOptions[] = {"reluctant", "greedy", "Greedy", "RELUCTANT"};

// A choice given, left at null, or left out.
void MaybeChoice(Json::Value& object, const char* name, const char* choice, Random& random) {
  switch (random() % 3) {
    case 0:
      object[name] = choice;
      break;
    case 1:
      object[name] = Json::Value();
      break;
    default:
      object.removeMember(name);
  }
}

Json::Value Reference(Random& random) {
  Json::Value reference(Json::objectValue);
  reference["name"] = Pick(random, kNames);
  reference["interface"] = Pick(random, kNames);
  MaybeChoice(reference, "cardinality", Pick(random, kCardinalities), random);
  MaybeChoice(reference, "policy", Pick(random, kPolicies), random);
  MaybeChoice(reference, "policy-option", Pick(random, kPolicyOptions), random);
  if (random() % 3 == 0) reference["target"] = "(x=1)";
  return reference;
}

Json::Value Component(Random& random) {
  Json::Value component(Json::objectValue);
  component["implementation-class"] = Pick(random, kNames);
  if (random() % 3 == 0) component["inject-references"] = random() % 2 == 0;
  if (random() % 2 == 0) {
    Json::Value& service = component["service"];
    service = Json::Value(Json::objectValue);
    MaybeChoice(service, "scope", Pick(random, kScopes), random);
    Json::Value& interfaces = service["interfaces"];
    interfaces = Json::Value(Json::arrayValue);
    for (int i = 0, count = 1 + static_cast<int>(random() % 3); i < count; ++i) {
      interfaces.append(Pick(random, kNames));
    }
  }
  if (random() % 2 == 0) {
    Json::Value& references = component["references"];
    references = Json::Value(Json::arrayValue);
    for (int i = 0, count = 1 + static_cast<int>(random() % 3); i < count; ++i) {
      references.append(Reference(random));
    }
  }
  return component;
}

Json::Value NewManifest(Random& random) {
  Json::Value root(Json::objectValue);
  root["scr"]["version"] = 1;
  Json::Value& components = root["scr"]["components"];
  components = Json::Value(Json::arrayValue);
  for (int i = 0, count = 1 + static_cast<int>(random() % 6); i < count; ++i) {
    components.append(Component(random));
  }
  return root;
}

bool IsManifest(const Json::Value& root) {
  return root.isObject() && root["scr"].isObject() && root["scr"]["components"].isArray() &&
         !root["scr"]["components"].empty();
}

// A change that keeps a manifest one: a component or reference of another
// shape, one more or fewer, an ignored member.
void ChangeManifest(Json::Value& root, Random& random) {
  Json::Value& components = root["scr"]["components"];
  const Json::ArrayIndex size = components.size();
  const auto at = static_cast<Json::ArrayIndex>(random() % size);
  Json::Value& component = components[at];
  switch (random() % 6) {
    case 0:
      component = Component(random);
      break;
    case 1: {
      const Json::Value copy = component;
      components.append(copy);
      break;
    }
    case 2:
      if (size > 1) {
        Json::Value removed;
        components.removeIndex(at, &removed);
      }
      break;
    case 3:
      if (component.isObject()) {
        Json::Value& references = component["references"];
        if (!references.isArray()) references = Json::Value(Json::arrayValue);
        references.append(Reference(random));
      }
      break;
    case 4:
      if (component.isObject())
        component["x-" + std::string(Pick(random, kNames))] = AnyValue(random);
      break;
    default:
      components.append(Component(random));
  }
}

// The document written back in one of the layouts editors and tools use.
std::string Written(const Json::Value& root, Random& random) {
  Json::StreamWriterBuilder builder;
  const char* const indents[] = {"", " ", "  ", "\t"};
  builder["indentation"] = Pick(random, indents);
  builder["emitUTF8"] = true;
  std::ostringstream text;
  std::unique_ptr<Json::StreamWriter>(builder.newStreamWriter())->write(root, &text);
  return text.str();
}

}  // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned int seed) {
  Random random(seed);
  // A share of byte mutations, for what no writer produces.
  if (random() % 8 == 0) return LLVMFuzzerMutate(data, size, maxSize);
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  Json::Value root;
  std::string errors;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  const char* const begin = reinterpret_cast<const char*>(data);
  // What is no manifest any more makes way for a new one, now and then.
  if (!reader->parse(begin, begin + size, &root, &errors) || !IsManifest(root)) {
    if (random() % 2 == 0) return LLVMFuzzerMutate(data, size, maxSize);
    root = NewManifest(random);
  }
  for (int i = 0, changes = 1 + static_cast<int>(random() % 2); i < changes; ++i) {
    // Mostly changes that keep it a manifest, so that the two readers'
    // records and bytes are compared; some of any kind.
    if (random() % 8 != 0 && IsManifest(root)) {
      ChangeManifest(root, random);
    } else {
      ChangeAnything(root, random);
    }
  }
  const std::string text = Written(root, random);
  if (text.size() > maxSize) return LLVMFuzzerMutate(data, size, maxSize);
  std::memcpy(data, text.data(), text.size());
  return text.size();
}
