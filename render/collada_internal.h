// Helpers shared by the files of the COLLADA import: null-safe element lookups, number arrays and the
// up-axis conversion.
#pragma once

#include "engine/math_matrix.h"
#include "engine/text.h"
#include "engine/xml_reader.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace collada {

// The document of the file, or nullptr when the file cannot be read.
std::unique_ptr<TXML> OpenDocument(std::string_view path);

const TXML* Child(const TXML* node, std::string_view tag);
// The first child of the tag whose attribute contains (or, exact, equals) the value.
const TXML* ChildWith(const TXML* node, std::string_view tag, std::string_view attribute,
                      std::string_view value, bool exact = false);
std::string Attribute(const TXML* node, std::string_view name);
// The numbers of the float_array child of a source; empty when there is none.
TSingleArray Floats(const TXML* source);
TSingleArray FloatsOf(const TXML* node);
TIntArray IntsOf(const TXML* node);

// Every node element below the element, depth first, in document order.
std::vector<const TXML*> NodesBelow(const TXML* element);

// 0 "X_UP", 1 "Y_UP", 2 "Z_UP" (any other text 0).
int32_t UpAxis(const TXML* document);
TVector3 ConvertVector(const TVector3& v, int32_t upAxis);
// 16 numbers from values at offset (missing numbers 0), converted by the up axis.
TMatrix4 ConvertMatrix(const TSingleArray& values, size_t offset, int32_t upAxis);

} // namespace collada
