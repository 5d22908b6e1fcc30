// The editor's bitmap resources: the artwork of editor/resources, embedded in
// the library at build time (see editor/CMakeLists.txt) and looked up by id.
#pragma once

#include <span>

#include "editor/toolkit/ResourceRegistry.h"

namespace vortan {

// Every embedded bitmap, in id order; the bytes live as long as the library.
std::span<const BitmapResource> editorResources();

}  // namespace vortan
