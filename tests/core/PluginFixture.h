// A plug-in object built directly, without a host, for tests of the core.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "plugin/TarvexVst.h"

namespace vortan::test {

class PluginObjectTest : public ::testing::Test {
protected:
    PluginObjectTest() : plugin(std::make_unique<TarvexVst>(nullptr)) {}

    ParameterX& param(int32_t index) { return *plugin->parameter(index); }

    // Renders frames samples (in one block), as the audio thread would.
    void render(int32_t frames) {
        left.assign(static_cast<size_t>(frames), 0.0f);
        right.assign(static_cast<size_t>(frames), 0.0f);
        float* outputs[2] = {left.data(), right.data()};
        plugin->processReplacing(nullptr, outputs, frames);
    }
    // Lets the construction's reset block pass.
    void passResetBlock() { render(1); }

    std::unique_ptr<TarvexVst> plugin;
    std::vector<float> left, right;
};

}  // namespace vortan::test
