#include <gtest/gtest.h>

#include "ferrox/codegen/Placeholder.hpp"

namespace {

std::string Replaced(std::string text, std::uint64_t index, const std::string& value) {
  ReplacePlaceholder(text, index, value);
  return text;
}

TEST(PlaceholderTest, FillsEveryOccurrenceOfTheIndex) {
  const struct {
    const char* text;
    std::uint64_t index;
    const char* value;
    const char* expected;
  } cases[] = {
      {"#include \"{0}\"", 0, "a/b.hpp", "#include \"a/b.hpp\""},
      {"a{0}b{0}c", 0, "", "abc"},
      {"{0}{0}", 0, "xy", "xyxy"},
      {"{12}", 12, "v", "v"},
      {"{18446744073709551615}", 18446744073709551615u, "max", "max"},
      // Whole placeholders only: 1 is not inside 12, nor 12 inside 1, nor 01 anything.
      {"{12}", 1, "v", "{12}"},
      {"{1}", 12, "v", "{1}"},
      {"{01}", 1, "v", "{01}"},
      {"{ 0}{0 }", 0, "v", "{ 0}{0 }"},
      // No escapes: doubled braces are plain text around the placeholder.
      {"{{0}}", 0, "0", "{0}"},
      {"f()\n{", 0, "v", "f()\n{"},
      {"", 0, "v", ""},
      {"{0", 0, "v", "{0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, Replaced(c.text, c.index, c.value)) << c.text;
  }
}

TEST(PlaceholderTest, InsertedTextIsNeverSearchedAgain) {
  EXPECT_EQ("a{0}b", Replaced("{0}", 0, "a{0}b"));
  EXPECT_EQ("{0}{0}x", Replaced("{0}{0}x", 0, "{0}"));
  // "{" + "0}" only meets after the fill; the join is not filled.
  EXPECT_EQ("{0}", Replaced("{0}0}", 0, "{"));
}

TEST(PlaceholderTest, FillTemplateLeavesTheCallersStringsAlone) {
  const std::string templateText = "NewInstance_{0}()";
  const std::string value = "demo_Greeter";
  EXPECT_EQ("NewInstance_demo_Greeter()", FillTemplate(templateText, value));
  EXPECT_EQ("NewInstance_{0}()", templateText);
  EXPECT_EQ("no placeholder", FillTemplate("no placeholder", "x"));
}

}  // namespace

namespace {

TEST(PlaceholderTest, FillingFromAPositionLeavesWhatStandsBeforeIt) {
  std::string text = "{0} kept, {0} filled";
  ReplacePlaceholder(text, 0, "x", 4);
  EXPECT_EQ("{0} kept, x filled", text);
  ReplacePlaceholder(text, 0, "y", text.size());
  EXPECT_EQ("{0} kept, x filled", text);
}

}  // namespace

namespace {

TEST(PlaceholderTest, AppendFilledFillsTheTemplatesOwnPlaceholdersOnly) {
  const struct {
    const char* templateText;
    std::initializer_list<std::string_view> values;
    const char* expected;
  } cases[] = {
      {"<{0}, {1}>({2})", {"a", "b", "c"}, "<a, b>(c)"},
      {"{1}{0}{1}", {"x", "y"}, "yxy"},
      // Values are never scanned, so names holding placeholders stay as they are.
      {"{0}-{1}", {"{1}", "{0}"}, "{1}-{0}"},
      // What no index names is plain text.
      {"{01}{18446744073709551616}{ 0}", {"a", "b"}, "{01}{18446744073709551616}{ 0}"},
      {"{{0}}", {"0"}, "{0}"},
      {"no placeholder {", {}, "no placeholder {"},
  };
  for (const auto& c : cases) {
    std::string out = "kept:";
    AppendFilled(out, c.templateText, c.values);
    EXPECT_EQ(std::string("kept:") + c.expected, out) << c.templateText;
  }
  // With one value it appends what FillTemplate gives.
  for (const char* text : {"#include \"{0}\"", "{0}0}", "{{0}}{0}", "{0"}) {
    std::string out;
    AppendFilled(out, text, {"{"});
    EXPECT_EQ(FillTemplate(text, "{"), out) << text;
  }
}

// Every template is ferrox's own, so a slot left without a value is a
// fault of the code, not text for the output.
TEST(PlaceholderTest, ASlotWithoutAValueIsAFaultOfTheCaller) {
  for (const auto& values :
       {std::initializer_list<std::string_view>{}, std::initializer_list<std::string_view>{"a"}}) {
    std::string out;
    EXPECT_THROW(AppendFilled(out, "{0}{1}", values), std::logic_error);
  }
}

}  // namespace
