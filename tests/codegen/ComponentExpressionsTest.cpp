/*
 * Checks the pieces of C++ text generated for one component: its id, its inject flag type, the
 * binder expression of a reference and the joined interface lists. Small helpers fill a record,
 * let the function under test append to a fresh TextBuffer, and copy the view out as a string
 * before the buffer goes. Expected texts are written out in full, except where a binder is
 * compared with its own template filled in two steps.
 */
#include <gtest/gtest.h>

#include "ferrox/codegen/ComponentExpressions.hpp"
#include "ferrox/codegen/FixedTexts.hpp"
#include "ferrox/codegen/Placeholder.hpp"

namespace {

ReferenceSpec Reference(std::string_view name, std::string_view interfaceName,
                        std::string_view policy) {
  ReferenceSpec reference;
  reference.name = name;
  reference.interfaceName = interfaceName;
  reference.policy = policy;
  return reference;
}

// The buffer already ends in a colon when the id is appended, so a search reaching back into older
// text shows up: for "::X" it would pair the old colon with the first new one, and dropping the 5
// bytes of "kept:" would leave ":X" instead of "_X".
std::string Id(std::string_view implementationClass) {
  TextBuffer out;
  out.append("kept:");
  AppendComponentId(out, implementationClass);
  return std::string(out.view().substr(5));
}

std::string Binder(const ReferenceSpec& reference, std::string_view implementationClass = "C") {
  TextBuffer out;
  AppendBinderExpression(out, reference, implementationClass);
  return std::string(out.view());
}

// Pairs are taken from the left without overlap: in "a:::b" the first two colons become the
// underscore and the third stays.
TEST(ComponentExpressionsTest, ComponentIdTurnsEachColonPairIntoAnUnderscore) {
  const struct {
    const char* implementationClass;
    const char* id;
  } cases[] = {
      {"demo::Greeter", "demo_Greeter"},
      {"a::b::c", "a_b_c"},
      {"::X", "_X"},
      {"X::", "X_"},
      {"a:::b", "a_:b"},
      {"a::::b", "a__b"},
      {"a:b", "a:b"},
      {":", ":"},
      {"ns::Box<ns::Item, 3>", "ns_Box<ns_Item, 3>"},
      {"Plain", "Plain"},
      {"CaseKept::{0}", "CaseKept_{0}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.id, Id(c.implementationClass)) << c.implementationClass;
  }
}

TEST(ComponentExpressionsTest, InjectFlagType) {
  EXPECT_EQ("std::true_type", InjectFlagType(true));
  EXPECT_EQ("std::false_type", InjectFlagType(false));
}

TEST(ComponentExpressionsTest, StaticPolicyInAnyLetterCaseGivesAStaticBinder) {
  for (const char* policy : {"static", "STATIC", "Static", "sTaTiC"}) {
    EXPECT_EQ("std::make_shared<StaticBinder<C, demo::ILog>>(\"log\")",
              Binder(Reference("log", "demo::ILog", policy)))
        << policy;
  }
}

// Only the whole word counts as static, so "static " with its trailing space and the empty policy
// are dynamic too. The reference name also ends the two member names: "Clock" gives BindClock and
// UnbindClock.
TEST(ComponentExpressionsTest, EveryOtherPolicyGivesADynamicBinder) {
  for (const char* policy : {"dynamic", "DYNAMIC", "", "stati", "static ", "statics"}) {
    EXPECT_EQ(
        "std::make_shared<DynamicBinder<C, demo::IClock>>(\"Clock\", &C::BindClock, "
        "&C::UnbindClock)",
        Binder(Reference("Clock", "demo::IClock", policy)))
        << policy;
  }
}

TEST(ComponentExpressionsTest, NamesAreCopiedUnescaped) {
  EXPECT_EQ("std::make_shared<StaticBinder<C, I>>(\"a\"b\\c\")",
            Binder(Reference("a\"b\\c", "I", "static")));
}

// The class goes in for each "{0}" the names hold, as if the whole
// expression, with its own "{0}" kept, were filled once: the names are
// searched, the class is not, and nothing else is a placeholder.
TEST(ComponentExpressionsTest, NamesTakeTheClassForEachPlaceholderAsTheWholeExpressionWould) {
  const char* names[] = {"{0}", "a{0}b{0}", "{{0}}", "{0}0}",   "{",    "0}", "{0",
                         "}",   "{1}{0}",   "{00}",  "{01}{0}", "{10}", "x{"};
  for (const char* policy : {"static", "dynamic"}) {
    for (const char* name : names) {
      for (const char* interfaceName : names) {
        for (const char* implementationClass : {"demo::Box", "K{0}"}) {
          const bool isStatic = std::string_view(policy) == "static";
          std::string whole;
          // Filling "{0}" with itself keeps the class slot open while the interface and the name
          // go in; the next call fills that slot and any "{0}" the names brought. With the name
          // "a{0}b{0}" and the class demo::Box, the quoted name becomes "ademo::Boxbdemo::Box".
          AppendFilled(whole, isStatic ? fixed_text::kStaticBinder : fixed_text::kDynamicBinder,
                       {"{0}", interfaceName, name});
          ReplacePlaceholder(whole, 0, implementationClass);
          EXPECT_EQ(whole, Binder(Reference(name, interfaceName, policy), implementationClass))
              << policy << " " << name << " " << interfaceName << " " << implementationClass;
        }
      }
    }
  }
}

TEST(ComponentExpressionsTest, JoinsKeepOrderAndDuplicates) {
  const auto services = [](std::vector<std::string> interfaces) {
    ServiceSpec service;
    service.interfaces = std::move(interfaces);
    TextBuffer out;
    AppendServiceInterfaces(out, service);
    return std::string(out.view());
  };
  EXPECT_EQ("", services({}));
  EXPECT_EQ("A", services({"A"}));
  EXPECT_EQ("A, B, A", services({"A", "B", "A"}));

  const auto references = [](std::vector<ReferenceSpec> list) {
    ComponentSpec component;
    component.references = std::move(list);
    TextBuffer out;
    AppendReferenceInterfaces(out, component);
    return std::string(out.view());
  };
  EXPECT_EQ("", references({}));
  EXPECT_EQ("ns::I", references({Reference("x", "ns::I", "static")}));
  EXPECT_EQ("ns::I, ns::I, ns::J",
            references({Reference("x", "ns::I", "static"), Reference("y", "ns::I", "dynamic"),
                        Reference("z", "ns::J", "static")}));
}

}  // namespace
