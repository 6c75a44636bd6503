#include <gtest/gtest.h>

#include "ferrox/codegen/ComponentExpressions.hpp"
#include "support/Records.hpp"

namespace {

ComponentSpec WithClass(const std::string& implementationClass) {
  ComponentSpec component;
  component.implementationClass = implementationClass;
  return component;
}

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
    EXPECT_EQ(c.id, MakeComponentId(WithClass(c.implementationClass))) << c.implementationClass;
  }
}

TEST(ComponentExpressionsTest, InjectFlagType) {
  ComponentSpec component;
  EXPECT_EQ("std::true_type", MakeInjectFlagType(component));
  component.injectReferences = false;
  EXPECT_EQ("std::false_type", MakeInjectFlagType(component));
}

TEST(ComponentExpressionsTest, StaticPolicyInAnyLetterCaseGivesAStaticBinder) {
  for (const char* policy : {"static", "STATIC", "Static", "sTaTiC"}) {
    EXPECT_EQ("std::make_shared<StaticBinder<{0}, demo::ILog>>(\"log\")",
              MakeBinderExpression(Reference("log", "demo::ILog", policy)))
        << policy;
  }
}

TEST(ComponentExpressionsTest, EveryOtherPolicyGivesADynamicBinder) {
  for (const char* policy : {"dynamic", "DYNAMIC", "", "stati", "static ", "statics"}) {
    EXPECT_EQ(
        "std::make_shared<DynamicBinder<{0}, demo::IClock>>(\"Clock\", &{0}::BindClock, "
        "&{0}::UnbindClock)",
        MakeBinderExpression(Reference("Clock", "demo::IClock", policy)))
        << policy;
  }
}

TEST(ComponentExpressionsTest, NamesAreCopiedUnescaped) {
  EXPECT_EQ("std::make_shared<StaticBinder<{0}, I>>(\"a\"b\\c\")",
            MakeBinderExpression(Reference("a\"b\\c", "I", "static")));
}

TEST(ComponentExpressionsTest, JoinsKeepOrderAndDuplicates) {
  ServiceSpec service;
  EXPECT_EQ("", JoinServiceInterfaces(service));
  service.interfaces = {"A"};
  EXPECT_EQ("A", JoinServiceInterfaces(service));
  service.interfaces = {"A", "B", "A"};
  EXPECT_EQ("A, B, A", JoinServiceInterfaces(service));

  ComponentSpec component;
  EXPECT_EQ("", JoinReferenceInterfaces(component));
  component.references = {Reference("x", "ns::I", "static")};
  EXPECT_EQ("ns::I", JoinReferenceInterfaces(component));
  component.references.push_back(Reference("y", "ns::I", "dynamic"));
  component.references.push_back(Reference("z", "ns::J", "static"));
  EXPECT_EQ("ns::I, ns::I, ns::J", JoinReferenceInterfaces(component));
}

}  // namespace
