// What a plug-in says about itself: identity, pins, features, parameters and
// programs, collected once and printed as a table or as JSON.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tools/render/PluginHost.h"

namespace vortan::render {

// Counts beyond these are not believed: the table would be useless and the
// queries could take minutes.
constexpr int kMaxListedParameters = 100000;
constexpr int kMaxListedPrograms = 100000;

struct PinInfo {
    bool answered = false;  // the plug-in answered the properties query
    std::string label;
    int32_t flags = 0;
};

struct ParameterInfo {
    int index = 0;
    std::string name;
    float value = 0.0f;
    std::string display;
    std::string label;
};

struct CanDoAnswer {
    std::string feature;
    intptr_t answer = 0;
};

struct PluginInfo {
    std::string effectName;
    std::string vendor;
    std::string product;
    intptr_t vendorVersion = 0;
    intptr_t vstVersion = 0;
    int32_t uniqueId = 0;
    int32_t version = 0;
    intptr_t category = 0;
    int32_t flags = 0;
    int32_t numInputs = 0;
    int32_t numOutputs = 0;
    int32_t numParams = 0;
    int32_t numPrograms = 0;
    int32_t initialDelay = 0;
    std::vector<PinInfo> inputs;
    std::vector<PinInfo> outputs;
    std::vector<CanDoAnswer> canDo;
    std::vector<ParameterInfo> parameters;
    std::vector<std::string> programNames;  // empty text where the plug-in gave none
};

PluginInfo collectInfo(PluginHost& host);

void printInfoText(const PluginInfo& info, std::ostream& out);
void printInfoJson(const PluginInfo& info, std::ostream& out);

// Helpers the printers use, public for testing.
std::string categoryName(intptr_t category);
std::vector<std::string> flagNames(int32_t flags);
std::string uniqueIdText(int32_t id);  // "TRVX", with \xNN for bytes that are not printable
std::string canDoText(intptr_t answer);
// A JSON string literal, quotes included. Bytes that are not valid UTF-8 are
// taken as Latin-1 so the output is always valid JSON.
std::string jsonQuoted(const std::string& text);

}  // namespace vortan::render
