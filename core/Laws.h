// The parameter laws: each parameter's engine quantity and its display text.
#pragma once

namespace vortan {

class ParameterOwner;
class ParameterX;

// Writes the engine quantity of d, computed from d.current (continuous) or
// d.choice. Audio thread, or construction.
void applyLaw(ParameterOwner& owner, ParameterX& d);
// The same, given the owner's sample rate.
void applyLaw(ParameterOwner& owner, ParameterX& d, double sampleRate);

// Whether d's law depends on the sample rate (it then reruns when the rate changes).
bool lawReadsSampleRate(const ParameterX& d);

// Records what the display text of d depends on besides its own value (the
// slot source of a modulation amount). Any thread that changes d's text.
void updateShownSource(ParameterX& d);

// Formats d's display text from its shown state. Any thread.
void formatDisplayText(const ParameterOwner& owner, const ParameterX& d, char* text, int size);

}  // namespace vortan
