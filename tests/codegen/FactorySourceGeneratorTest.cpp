/*
 * Checks the complete source text generated for a list of components and headers, along two paths
 * that must agree byte for byte. Render hands over the records at once and asks for the text;
 * Stream adds them one by one and collects the pieces passed to a callback. The larger cases
 * compare the paths with each other or with a golden file, the small ones with text written out
 * here after the fixed prologue.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "ferrox/codegen/FactorySourceGenerator.hpp"
#include "support/Files.hpp"
#include "support/Golden.hpp"
#include "support/Records.hpp"

namespace {

// The include lines of the given headers go between this text and kAliases, so an expected output
// is this head, the includes, then the aliases.
const std::string kPrologueHead =
    "\n#include <vector>\n#include <tavorin/ServiceInterface.h>\n"
    "#include \"ServiceComponent/detail/ComponentInstanceImpl.hpp\"\n";
const std::string kAliases =
    "\nnamespace sc = tavorin::service::component;\n"
    "namespace scd = tavorin::service::component::detail;\n"
    "using scd::ComponentInstance;\nusing scd::ComponentInstanceImpl;\nusing scd::Binder;\n"
    "using scd::StaticBinder;\nusing scd::DynamicBinder;\n";

// injectReferences keeps its default of true, which is why the expected creation lines hold
// std::true_type.
ComponentSpec Component(const std::string& implementationClass,
                        std::vector<std::string> interfaces = {},
                        std::vector<ReferenceSpec> references = {}) {
  ComponentSpec component;
  component.implementationClass = implementationClass;
  component.service.interfaces = std::move(interfaces);
  component.references = std::move(references);
  return component;
}

std::string Render(std::vector<ComponentSpec> components, std::vector<std::string> headers = {}) {
  return FactorySourceGenerator(std::move(headers), std::move(components)).GetSource();
}

// The text as the quick path writes it: each record added as it comes, the
// text handed on in pieces, collected here with what each piece was.
struct Streamed {
  std::string text;
  std::vector<std::string> pieces;
};

// A piece is a view, so the joined text and the list each take their own copy of its bytes. Finish
// comes after the last Add and hands over what has not yet filled a piece.
Streamed Stream(const std::vector<ComponentSpec>& components,
                const std::vector<std::string>& headers, std::size_t pieceSize) {
  Streamed streamed;
  FactorySourceGenerator generator(
      headers,
      [&](std::string_view piece) {
        streamed.text += piece;
        streamed.pieces.emplace_back(piece);
      },
      pieceSize);
  for (const ComponentSpec& component : components) generator.Add(component);
  generator.Finish();
  return streamed;
}

// Two interfaces, a static and a dynamic reference, and injection turned off: one component
// exercises the joins, both binder forms and std::false_type.
ComponentSpec Greeter() {
  ComponentSpec greeter = Component(
      "demo::Greeter", {"demo::IGreeter", "demo::IPolite"},
      {Reference("log", "demo::ILog", "static"), Reference("Clock", "demo::IClock", "dynamic")});
  greeter.injectReferences = false;
  return greeter;
}

TEST(FactorySourceGeneratorTest, WorkedExampleMatchesTheGoldenFile) {
  const std::vector<ComponentSpec> components = {Greeter(), Component("Plain")};
  const std::vector<std::string> headers = {"Greeter.hpp", "util/Plain.hpp"};
  const std::string golden = std::string(FERROX_TEST_DATA_DIR) + "/golden/worked_example.cpp";
  const struct {
    const char* path;
    std::string source;
  } paths[] = {{"whole", Render(components, headers)},
               {"streamed", Stream(components, headers, FactorySourceGenerator::kPieceSize).text}};
  for (const auto& path : paths) {
    const std::string actual =
        std::string(FERROX_TEST_OUTPUT_DIR) + "/worked_example." + path.path + ".cpp";
    // Written before the comparison, so a failed run leaves the file that the diff command in the
    // message names. The stream is a temporary and closes at the end of this statement.
    std::ofstream(actual, std::ios::binary) << path.source;
    // Compared as a bool, since EXPECT_EQ would print both texts on a mismatch.
    EXPECT_TRUE(path.source == ReadWholeFile(golden))
        << path.path << " text " << GoldenAdvice(golden) << "; inspect with\n  diff -u " << golden
        << " " << actual;
  }
}

TEST(FactorySourceGeneratorTest, StreamedTextComesInLineEndedPiecesOfAtLeastTheSize) {
  // Enough components, with a "{0}" filled in place, to need many pieces.
  std::vector<ComponentSpec> components;
  for (int i = 0; i < 200; ++i) {
    components.push_back(Greeter());
    components.push_back(Component("ns::C{0}" + std::to_string(i), {"I"},
                                   {Reference("r{0}", "ns::IDep", "dynamic")}));
  }
  const std::vector<std::string> headers = {"a.h", "b{0}.h"};
  const std::string whole = Render(components, headers);
  // The last size is one more than the whole text and is never reached, so there the text has to
  // come out at Finish.
  for (const std::size_t size : {std::size_t{1}, std::size_t{7}, std::size_t{100},
                                 std::size_t{4096}, whole.size(), whole.size() + 1}) {
    SCOPED_TRACE(size);
    const Streamed streamed = Stream(components, headers, size);
    EXPECT_TRUE(whole == streamed.text);
    ASSERT_FALSE(streamed.pieces.empty());
    // The last piece is left out, since it is whatever remained and may be shorter than size.
    for (std::size_t i = 0; i + 1 < streamed.pieces.size(); ++i) {
      EXPECT_GE(streamed.pieces[i].size(), size);
      EXPECT_EQ('\n', streamed.pieces[i].back());
    }
  }
}

TEST(FactorySourceGeneratorTest, NothingToRenderGivesThePrologueAlone) {
  EXPECT_EQ(kPrologueHead + kAliases, Render({}));
}

TEST(FactorySourceGeneratorTest, HeadersStandInCommandLineOrderAsGiven) {
  EXPECT_EQ(kPrologueHead +
                "#include \"b.h\"\n#include \"a.h\"\n#include \"b.h\"\n#include \"\"\n" +
                "#include \"{0}.h\"\n" + kAliases,
            Render({}, {"b.h", "a.h", "b.h", "", "{0}.h"}));
}

// The function names use a_B while the template argument keeps a::B. With no references there is
// no binders vector, and the constructor is called with empty parentheses.
TEST(FactorySourceGeneratorTest, ComponentWithoutServiceOrReferences) {
  EXPECT_EQ(kPrologueHead + kAliases +
                "\nextern \"C\" TAV_ABI_EXPORT ComponentInstance* NewInstance_a_B()\n{\n"
                "  ComponentInstance* componentInstance = new (std::nothrow) "
                "ComponentInstanceImpl<a::B, std::tuple<>, std::true_type>();\n"
                "\n  return componentInstance;\n}\n"
                "\nextern \"C\" TAV_ABI_EXPORT void DeleteInstance_a_B(ComponentInstance* "
                "componentInstance)\n{\n  delete componentInstance;\n}\n\n",
            Render({Component("a::B")}));
}

// One name, two results: the interface ns::I{0} reads ns::Ins::C inside its binder statement,
// where the class goes in for "{0}", but stays ns::I{0} in the template arguments of the creation
// line, as ns::{0}Svc does in the tuple.
TEST(FactorySourceGeneratorTest, BinderStatementsAreFilledWholeButTheCreationLineIsNot) {
  const std::string source = Render(
      {Component("ns::C", {"ns::{0}Svc"},
                 {Reference("r{0}", "ns::I{0}", "Static"), Reference("d", "ns::J", "DYNAMIC"),
                  Reference("s", "ns::I{0}", "sTaTiC")})});
  EXPECT_NE(std::string::npos,
            source.find("\n  std::vector<std::shared_ptr<Binder<ns::C>>> binders;\n"
                        "  binders.push_back(std::make_shared<StaticBinder<ns::C, ns::Ins::C>>("
                        "\"rns::C\"));\n"
                        "  binders.push_back(std::make_shared<DynamicBinder<ns::C, ns::J>>(\"d\", "
                        "&ns::C::Bindd, &ns::C::Unbindd));\n"
                        "  binders.push_back(std::make_shared<StaticBinder<ns::C, ns::Ins::C>>("
                        "\"s\"));\n"
                        "  ComponentInstance* componentInstance = new (std::nothrow) "
                        "ComponentInstanceImpl<ns::C, std::tuple<ns::{0}Svc>, std::true_type, "
                        "ns::I{0}, ns::J, ns::I{0}>(binders);\n"))
      << source;
}

// A second search over the inserted class would turn X{0} into XX{0}, which the exact texts below
// would not match.
TEST(FactorySourceGeneratorTest, ImplementationClassHoldingThePlaceholderIsInsertedOnce) {
  const std::string source = Render({Component("X{0}", {}, {Reference("d", "I", "dynamic")})});
  EXPECT_NE(std::string::npos,
            source.find("  binders.push_back(std::make_shared<DynamicBinder<X{0}, I>>(\"d\", "
                        "&X{0}::Bindd, &X{0}::Unbindd));\n"))
      << source;
  EXPECT_NE(std::string::npos, source.find("NewInstance_X{0}()\n")) << source;
  EXPECT_NE(std::string::npos, source.find("DeleteInstance_X{0}(ComponentInstance*")) << source;
}

TEST(FactorySourceGeneratorTest, ComponentsRenderIndependentlyInListOrder) {
  const ComponentSpec first = Component("First", {"I"}, {Reference("r", "R", "static")});
  const ComponentSpec second = Component("Second");
  // Render puts the prologue in front of each result; cutting it off leaves the second component's
  // own text, which must then be the exact tail of the joint output.
  const std::string alone = Render({second}).substr(kPrologueHead.size() + kAliases.size());
  const std::string both = Render({first, second});
  // Stops here if the joint text is the shorter one: the unsigned subtraction below would wrap and
  // substr would throw.
  ASSERT_GE(both.size(), alone.size());
  EXPECT_EQ(alone, both.substr(both.size() - alone.size()));
  EXPECT_LT(both.find("NewInstance_First"), both.find("NewInstance_Second"));
  // Two empty lines part one component's destroy function from the next head.
  EXPECT_NE(std::string::npos, both.find("}\n\n\nextern \"C\" TAV_ABI_EXPORT ComponentInstance* "
                                         "NewInstance_Second()"));
}

TEST(FactorySourceGeneratorTest, GetSourceCanBeCalledAgain) {
  const FactorySourceGenerator generator({"a.h"}, {Component("A")});
  const std::string first = generator.GetSource();
  EXPECT_NE(std::string::npos, first.find("#include \"a.h\"\n"));
  EXPECT_NE(std::string::npos, first.find("DeleteInstance_A("));
  // The call does not hand out the text it keeps.
  EXPECT_EQ(first, generator.GetSource());
}

}  // namespace
