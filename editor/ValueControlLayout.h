// Where the 18 plain and 32 modulated value controls stand, what they show
// and in which colours.
#pragma once

#include <array>
#include <functional>

#include "editor/ValueControl.h"

namespace vortan {

constexpr int kPlainControlCount = 18;
constexpr int kModulatedControlCount = 32;

extern const std::array<PlainControlRow, kPlainControlCount> kPlainControls;
extern const std::array<ModulatedControlRow, kModulatedControlCount> kModulatedControls;

// Builds every value control in layout order into the two lists (which must
// be empty), taking the parameters from parameter(index).
void buildValueControls(ValueControlOwner& owner, const std::function<ParameterX*(int32_t)>& parameter,
                        ControlDescriptor*& plainControls, ControlDescriptor*& modulatedControls);

}  // namespace vortan
