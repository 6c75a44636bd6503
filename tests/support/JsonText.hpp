#pragma once

#include <json/value.h>

#include <string>

#include "ferrox/manifest/ManifestLoader.hpp"

// A document read with the manifest's own reader settings.
inline Json::Value ParseJson(const std::string& text) { return LoadManifestDocument(text); }
