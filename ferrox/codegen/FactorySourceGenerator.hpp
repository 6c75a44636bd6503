#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ferrox/manifest/ComponentRecords.hpp"

// Renders the whole generated source in its constructor: the prologue, then
// a NewInstance_/DeleteInstance_ pair per component, in list order.
class FactorySourceGenerator {
 public:
  // Takes its own copies; callers done with their lists may move them in.
  FactorySourceGenerator(std::vector<std::string> headers, std::vector<ComponentSpec> components);

  std::string GetSource() const;
  // The text itself, for a caller done with the generator; saves a copy of
  // what may be a very large text.
  std::string TakeSource() &&;

 private:
  void WritePrologue();
  void WriteFactoryFunctions();
  void WriteFactoryFunction(const ComponentSpec& component);
  void Write(std::string_view piece);
  void WriteFilled(std::string_view templateText, std::string_view value);

  std::vector<std::string> headers;
  std::vector<ComponentSpec> components;
  std::string text;
};
